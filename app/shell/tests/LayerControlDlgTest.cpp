/*
 * Runs the layer dialog against an engine with scripted groups, layers and counts. Choosing a
 * group asks the engine for its layer count and refills the list, and the buttons follow the
 * selected row. Switching a layer reaches the engine at once, while committing the groups waits
 * for Ok. Tests call the dialog's handlers directly and then compare the rows, the buttons and the
 * engine's trace.
 */
#include "shell/view/LayerControlDlg.h"

#include "engine/testing/RecordingKeldaMap.h"

#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

class LayerControlDlgTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Layers are keyed by group and layer index, and their number is 1 for shown and 0 for
        // hidden. Group 0 holds two layers and group 1 holds one, which the counts given in each
        // test must match.
        engine.SetResult("GetLayerGroupCount", 2);
        engine.SetResults("GetLayerGroupName", {"道路", "地名"});
        engine.layers[{0, 0}] = {"高速公路", 1};
        engine.layers[{0, 1}] = {"国道", 0};
        engine.layers[{1, 0}] = {"城市", 1};
    }

    // Layer counts per group, answered in call order.
    void LayerCounts(const QVariantList& counts) { engine.SetResults("GetLayerCount", counts); }

    // One string per row, name and state joined by a space, as in "国道 隐藏".
    static QStringList Rows(const CLayerControlDlg& dialog)
    {
        QStringList rows;
        for (int row = 0; row < dialog.Layers()->rowCount(); ++row)
            rows << dialog.Layers()->item(row, 0)->text() + ' ' +
                        dialog.Layers()->item(row, 1)->text();
        return rows;
    }

    // Sets the entry and then calls the handler, as a user's choice would.
    static void Choose(CLayerControlDlg& dialog, int entry)
    {
        dialog.Groups()->setCurrentIndex(entry);
        dialog.ChooseGroup();
    }

    RecordingKeldaMap engine;
};

} // namespace

TEST_F(LayerControlDlgTest, OpensOnTheFirstGroup)
{
    LayerCounts({2});
    CLayerControlDlg dialog(engine);
    EXPECT_EQ(dialog.windowTitle(), QString("图层控制"));
    ASSERT_EQ(dialog.Groups()->count(), 2);
    EXPECT_EQ(dialog.Groups()->itemText(1), QString("地名"));
    // The entry's data carries the engine's group index.
    EXPECT_EQ(dialog.Groups()->itemData(1).toInt(), 1);
    EXPECT_EQ(dialog.shownGroup, 0);
    EXPECT_EQ(Rows(dialog), QStringList({"高速公路 显示", "国道 隐藏"}));
    EXPECT_EQ(dialog.Layers()->horizontalHeader()->sectionSize(0),
              CLayerControlDlg::kListWidth - 100);
    EXPECT_EQ(dialog.Layers()->horizontalHeader()->sectionSize(1), 80);
}

TEST_F(LayerControlDlgTest, NoGroupsGiveAnEmptyDialogAndOkCommitsNothing)
{
    engine.SetResult("GetLayerGroupCount", 0);
    CLayerControlDlg dialog(engine);
    EXPECT_EQ(dialog.Groups()->count(), 0);
    EXPECT_EQ(dialog.Layers()->rowCount(), 0);
    // With neither a group nor a row, showing a layer must not reach the engine.
    dialog.ShowLayer();
    dialog.show();
    dialog.Ok();
    EXPECT_EQ(engine.Trace({"GetLayerCount", "SetLayerVisible", "CommitLayerGroup"}),
              QStringList());
}

TEST_F(LayerControlDlgTest, SwitchingGroupsAndBackShowsTheFirstGroupAgain)
{
    // One count for each filling of the list: group 0, group 1, then group 0 again. Choosing group
    // 1 twice must not use up a count, or the last filling would get none of its own.
    LayerCounts({2, 1, 2});
    CLayerControlDlg dialog(engine);
    Choose(dialog, 1);
    EXPECT_EQ(dialog.shownGroup, 1);
    EXPECT_EQ(Rows(dialog), QStringList({"城市 显示"}));
    const int countsBefore = engine.CallCount("GetLayerCount");
    Choose(dialog, 1);
    EXPECT_EQ(engine.CallCount("GetLayerCount"), countsBefore) << "same group: nothing";
    Choose(dialog, 0);
    EXPECT_EQ(dialog.shownGroup, 0);
    EXPECT_EQ(Rows(dialog), QStringList({"高速公路 显示", "国道 隐藏"}));
}

TEST_F(LayerControlDlgTest, ClickingARowOffersTheOtherState)
{
    LayerCounts({2});
    CLayerControlDlg dialog(engine);
    // Row 1 is hidden, so showing is the one thing on offer; row 0 is the reverse.
    dialog.Layers()->selectRow(1);
    dialog.ClickList();
    EXPECT_TRUE(dialog.ShowButton()->isEnabled());
    EXPECT_FALSE(dialog.HideButton()->isEnabled());
    dialog.Layers()->selectRow(0);
    dialog.ClickList();
    EXPECT_FALSE(dialog.ShowButton()->isEnabled());
    EXPECT_TRUE(dialog.HideButton()->isEnabled());
}

TEST_F(LayerControlDlgTest, ButtonsFollowTheSelectedRowAndItsSwitches)
{
    LayerCounts({2, 1});
    CLayerControlDlg dialog(engine);
    EXPECT_FALSE(dialog.ShowButton()->isEnabled()) << "no row selected";
    EXPECT_FALSE(dialog.HideButton()->isEnabled());

    dialog.Layers()->selectRow(0);
    dialog.HideLayer();
    EXPECT_TRUE(dialog.ShowButton()->isEnabled()) << "the hidden layer can be shown at once";
    EXPECT_FALSE(dialog.HideButton()->isEnabled());
    dialog.ShowLayer();
    EXPECT_FALSE(dialog.ShowButton()->isEnabled());
    EXPECT_TRUE(dialog.HideButton()->isEnabled());

    Choose(dialog, 1);
    EXPECT_FALSE(dialog.ShowButton()->isEnabled()) << "the new list has no selection";
    EXPECT_FALSE(dialog.HideButton()->isEnabled());
}

TEST_F(LayerControlDlgTest, HidingThenCancellingKeepsTheLayerHidden)
{
    LayerCounts({2});
    CLayerControlDlg dialog(engine);
    dialog.HideLayer();
    EXPECT_EQ(engine.CallCount("SetLayerVisible"), 0) << "no row selected";
    dialog.Layers()->selectRow(0);
    dialog.HideLayer();
    EXPECT_EQ(Rows(dialog).first(), QString("高速公路 隐藏"));
    dialog.show();
    // Cancelling neither undoes the change nor commits it: the trace ends with the one switch and
    // its refresh.
    dialog.reject();
    EXPECT_EQ(engine.Trace({"SetLayerVisible", "RefreshLayers", "CommitLayerGroup"}),
              QStringList({"SetLayerVisible(0, 0, 0)", "RefreshLayers()"}));
}

TEST_F(LayerControlDlgTest, OkCommitsEveryGroupAndFades)
{
    LayerCounts({2, 1});
    CLayerControlDlg dialog(engine);
    Choose(dialog, 1);
    dialog.Layers()->selectRow(0);
    dialog.HideLayer();
    dialog.ShowLayer();
    dialog.show();
    dialog.Ok();
    // The arguments are group, layer and state. Both groups are committed, although group 0 was
    // not touched.
    EXPECT_EQ(engine.Trace({"SetLayerVisible", "CommitLayerGroup"}),
              QStringList({"SetLayerVisible(1, 0, 0)", "SetLayerVisible(1, 0, 1)",
                           "CommitLayerGroup(0)", "CommitLayerGroup(1)"}));
    EXPECT_TRUE(dialog.property("orvixFading").toBool());
}
