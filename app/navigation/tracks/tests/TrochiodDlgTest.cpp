/*
 * Drives the track list page against a recording engine and a fake frame, and checks the engine
 * calls, the rows and the playback globals that its commands leave behind. The fixture builds the
 * page on three scripted tracks and replaces its modal editor with a scripted one, so commands run
 * without waiting for a user. Tests script the engine's answers before each command, because the
 * page reads tracks from the engine when it fills the list. The engine, frame and playback state
 * are reached through globals, so the tests set and restore them around each use.
 */
#include "navigation/tracks/TrochiodDlg.h"

#include "engine/EngineHandle.h"
#include "engine/testing/RecordingKeldaMap.h"
#include "navigation/workflow/PlaybackKind.h"
#include "navigation/workflow/testing/FakeFrameServices.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QTableWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The page is declared after the engine and the frame, so it is destroyed before both of them.
class TrochiodDlgTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // These globals outlive a test, so they are reset here to keep one test's playback from
        // leaking into the next.
        playbackKind = playback::kNothing;
        playbackTrack = 0;
        // The engine must be in place and scripted before the page is constructed, since
        // construction already fills the list.
        SetEngine(&engine);
        engine.SetResult("GetTrackCount", 3);
        engine.SetResults("GetTrackName", {"早上", "中午", "晚上"});
        page = std::make_unique<CTrochiodDlg>("/unused/");
        // Stands in for the modal editor: it keeps what the page offered in shownEdit, then either
        // cancels, when editResult is empty, or returns editResult as the user's entries.
        page->SetTrackEditor([this](TrackEdit& edit) {
            shownEdit = edit;
            if (!editResult)
                return false;
            edit = *editResult;
            return true;
        });
        // Drops the calls made while the page was being built, so traces hold only what the test
        // itself causes.
        engine.ClearCalls();
    }
    // Takes the engine out of the global handle before the fixture's engine member is destroyed.
    void TearDown() override { SetEngine(nullptr); }

    QStringList Rows() const
    {
        QStringList rows;
        for (int row = 0; row < page->List()->rowCount(); ++row)
            rows << page->List()->item(row, 0)->text();
        return rows;
    }

    RecordingKeldaMap engine;
    FakeFrameServices frame;
    std::unique_ptr<CTrochiodDlg> page;
    std::optional<TrackEdit> editResult;
    TrackEdit shownEdit;
};

} // namespace

TEST_F(TrochiodDlgTest, ListsTheEngineTracksEachRowCarryingItsIndex)
{
    EXPECT_EQ(page->List()->horizontalHeaderItem(0)->text(), "名称");
    EXPECT_TRUE(page->List()->horizontalHeader()->stretchLastSection());
    EXPECT_EQ(Rows(), (QStringList{"早上", "中午", "晚上"}));
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(page->List()->item(row, 0)->data(CTrochiodDlg::kTrackRole).toInt(), row);
}

TEST_F(TrochiodDlgTest, EditShowsTheSplitColourAndWritesColourThenName)
{
    page->List()->selectRow(1);
    // 16744448 is 255 * 65536 + 128 * 256 + 0, so red sits in the highest of the three bytes, and
    // the editor must be offered 255, 128 and 0.
    engine.SetResult("GetTrackColor", 16744448u);
    engine.SetResult("GetTrackName", "中午");
    editResult = TrackEdit{"", 1, 2, 3}; // an empty name is accepted
    page->RunCommand(CTrochiodDlg::kEdit);
    EXPECT_EQ(shownEdit.name, "中午");
    EXPECT_EQ(shownEdit.red, 255);
    EXPECT_EQ(shownEdit.green, 128);
    EXPECT_EQ(shownEdit.blue, 0);
    EXPECT_EQ(engine.Trace({"SetTrackColor", "SetTrackName"}),
              (QStringList{"SetTrackColor(1, 1, 2, 3)", "SetTrackName(1, \"\")"}));
    // The engine is still scripted to answer the old name, so the empty row text must come from
    // the edit and not from reading the track again.
    EXPECT_EQ(Rows(), (QStringList{"早上", "", "晚上"}));
}

TEST_F(TrochiodDlgTest, CancelledOrRowlessEditLeavesTheTrack)
{
    page->List()->selectRow(0);
    page->RunCommand(CTrochiodDlg::kEdit); // the editor is cancelled
    page->List()->clearSelection();
    // The editor would now accept, so the missing selection alone has to stop the command.
    editResult = TrackEdit{"x", 1, 1, 1};
    page->RunCommand(CTrochiodDlg::kEdit);
    EXPECT_EQ(engine.Trace({"SetTrackColor", "SetTrackName"}), QStringList{});
    EXPECT_EQ(Rows(), (QStringList{"早上", "中午", "晚上"}));
}

// The kind must change even when no row is selected or no frame exists, although the engine and
// the toolbar are then left alone.
TEST_F(TrochiodDlgTest, OverviewAndReplaySetThePlaybackKindFirst)
{
    struct Case
    {
        int command;
        int row;
        bool framePresent;
        std::int16_t kind;
        QStringList calls;
        QStringList toolbar;
    };
    // A row of -1 means no selection. The last case has a selected row but no frame, and the
    // replay must then not start.
    const Case cases[] = {
        {CTrochiodDlg::kOverview, -1, true, playback::kTrackOverview, {}, {}},
        {CTrochiodDlg::kOverview,
         2,
         true,
         playback::kTrackOverview,
         {"PrepareOverview()", "SetTrackOverview(2, 1, 1)"},
         {"hide"}},
        {CTrochiodDlg::kReplay, -1, true, playback::kTrackReplay, {}, {}},
        {CTrochiodDlg::kReplay,
         1,
         true,
         playback::kTrackReplay,
         {"StartTrackReplay(1, 1, 1)"},
         {"show"}},
        {CTrochiodDlg::kReplay, 1, false, playback::kTrackReplay, {}, {}},
    };
    for (const Case& c : cases) {
        playbackKind = playback::kNothing;
        playbackTrack = 0;
        frame.toolbarCalls.clear();
        engine.ClearCalls();
        page->List()->clearSelection();
        if (c.row >= 0)
            page->List()->selectRow(c.row);
        SetFrame(c.framePresent ? &frame : nullptr);
        page->RunCommand(c.command);
        // The frame is put back before the next case, since only the call under test may run
        // without one.
        SetFrame(&frame);
        EXPECT_EQ(playbackKind, c.kind) << c.command << c.row;
        EXPECT_EQ(engine.Trace(), c.calls) << c.command << c.row;
        EXPECT_EQ(frame.toolbarCalls, c.toolbar) << c.command << c.row;
        // The track index is stored only when playback really starts: 2 for the overview of row 2,
        // but still 0 for a replay of row 1 without a frame.
        EXPECT_EQ(playbackTrack, c.calls.isEmpty() ? 0 : c.row);
    }
}

TEST_F(TrochiodDlgTest, DeleteAndClearRefillTheList)
{
    page->RunCommand(CTrochiodDlg::kDelete); // no row: nothing
    EXPECT_TRUE(engine.Trace().isEmpty());

    page->List()->selectRow(0);
    // The shorter list is scripted before the command, because the delete refills the rows from
    // the engine within the same call.
    engine.SetResult("GetTrackCount", 2);
    engine.SetResults("GetTrackName", {"中午", "晚上"});
    page->RunCommand(CTrochiodDlg::kDelete);
    EXPECT_EQ(engine.Trace({"DeleteTrack"}), QStringList{"DeleteTrack(0)"});
    EXPECT_EQ(Rows(), (QStringList{"中午", "晚上"}));

    engine.ClearCalls();
    // The first clear finds 2 tracks and goes ahead, then refills from a count of 0. The second
    // finds none, so ClearTracks appears once in the trace.
    engine.SetResults("GetTrackCount", {2, 0}); // none left after clearing
    page->RunCommand(CTrochiodDlg::kClear);
    page->RunCommand(CTrochiodDlg::kClear);
    EXPECT_EQ(engine.Trace({"ClearTracks"}), (QStringList{"ClearTracks()"}));
    EXPECT_TRUE(Rows().isEmpty());
}

TEST_F(TrochiodDlgTest, ClearWithoutTracksCallsNothingElse)
{
    engine.SetResult("GetTrackCount", 0);
    page->RunCommand(CTrochiodDlg::kClear);
    EXPECT_TRUE(engine.Trace().isEmpty());
    // The three old rows stay, which shows that the command stops before refilling the list.
    EXPECT_EQ(Rows().size(), 3);
}

TEST_F(TrochiodDlgTest, ContextMenuOpensBesideTheSelectedRowOrTheCorner)
{
    QStringList shown;
    QPoint at;
    int choose = 0;
    // Replaces the blocking menu: it records the object name, the entries in order with "-" for
    // separators, and the position, then returns the action whose data equals choose, or null as
    // if the menu were dismissed.
    page->SetMenuPresenter([&](QMenu& menu, const QPoint& position) -> QAction* {
        shown = {menu.objectName()};
        QAction* chosen = nullptr;
        for (QAction* action : menu.actions()) {
            shown << (action->isSeparator() ? "-" : action->text());
            if (!action->isSeparator() && action->data().toInt() == choose)
                chosen = action;
        }
        at = position;
        return chosen;
    });
    QTableWidget* list = page->List();
    emit list->customContextMenuRequested({3, 3});
    EXPECT_EQ(shown, (QStringList{"TROCHIOD", "编辑", "-", "概览", "回放", "-", "删除", "清空"}));
    // The requested point (3, 3) has no influence. Without a selection the menu opens 100 pixels
    // right of the viewport's top left corner; with one, 100 pixels right of the selected row's
    // top left.
    EXPECT_EQ(at, list->viewport()->mapToGlobal(QPoint(100, 0)));

    list->selectRow(2);
    choose = CTrochiodDlg::kOverview;
    emit list->customContextMenuRequested({3, 3});
    EXPECT_EQ(at, list->viewport()->mapToGlobal(list->visualItemRect(list->item(2, 0)).topLeft() +
                                                QPoint(100, 0)));
    EXPECT_EQ(engine.Trace({"SetTrackOverview"}), QStringList{"SetTrackOverview(2, 1, 1)"});
}

TEST_F(TrochiodDlgTest, PageMadeBeforeTheEngineListsTheTracksWhenShown)
{
    SetEngine(nullptr);
    CTrochiodDlg early("/unused/");
    EXPECT_EQ(early.List()->rowCount(), 0);
    SetEngine(&engine);
    // The names are scripted again because the fixture's page already drew on the earlier ones
    // when it was built.
    engine.SetResults("GetTrackName", {"早上", "中午", "晚上"});
    early.show();
    QApplication::processEvents();
    EXPECT_EQ(early.List()->rowCount(), 3);

    // A track recorded while another page was in front is listed when this one comes back.
    early.hide();
    // Only the count is raised. The extra row shows that the list is read again on each show, and
    // its name is not checked.
    engine.SetResult("GetTrackCount", 4);
    early.show();
    QApplication::processEvents();
    EXPECT_EQ(early.List()->rowCount(), 4);
}
