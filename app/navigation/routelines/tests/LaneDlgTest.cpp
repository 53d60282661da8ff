/*
 * Checks the page of stored route lines against real files in a temporary folder: what its table
 * shows, what it writes, and which messages it sends to the map view. A typical test stores some
 * names, builds the page, sends it a message or runs a command, and then compares table, files,
 * prompts and the recorder published as the map view. The index behind CLaneDlg::Share() is shared
 * by all pages, so a new page is expected to replace what an earlier one left there.
 */
#include "navigation/routelines/LaneDlg.h"

#include "navigation/storeditems/tests/MessageRecorder.h"
#include "navigation/storeditems/tests/StoredItemFixture.h"
#include "shell/PageDirectory.h"
#include "widgets/testing/ScriptedPrompts.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QTableWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {

class LaneDlgTest : public ::testing::Test
{
protected:
    // The shared name would otherwise carry over from one test to the next.
    void SetUp() override
    {
        PublishPage(PageRole::MapView, &view);
        CLaneDlg::Share().currentName.clear();
    }

    // The files are stored before the page is built because its constructor loads the index.
    std::unique_ptr<CLaneDlg> Page(const QStringList& names)
    {
        folder.Store("index.fci", ".fci", names);
        return std::make_unique<CLaneDlg>(folder.Path());
    }

    static QStringList Column(const CLaneDlg& page, int column)
    {
        QStringList cells;
        for (int row = 0; row < page.List()->rowCount(); ++row)
            cells << page.List()->item(row, column)->text();
        return cells;
    }

    // The item numbers kept in column 0 beside the visible text; they show whether a row still
    // refers to the right file.
    static QList<int> Attached(const CLaneDlg& page)
    {
        QList<int> values;
        for (int row = 0; row < page.List()->rowCount(); ++row)
            values << page.List()->item(row, 0)->data(StoredItemPage::kAttachedRole).toInt();
        return values;
    }

    TempProgramFolder folder;
    ScriptedPrompts prompts;
    MessageRecorder view;
};

} // namespace

TEST_F(LaneDlgTest, ListsTheIndexAndPublishesItself)
{
    const auto page = Page({"甲", "乙", "丙"});
    QTableWidget* list = page->List();
    EXPECT_EQ(list->horizontalHeaderItem(0)->text(), "次序");
    EXPECT_EQ(list->horizontalHeaderItem(1)->text(), "名称");
    EXPECT_EQ(list->columnWidth(0), StoredItemPage::kNumberColumnWidth);
    EXPECT_EQ(list->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_TRUE(list->showGrid());
    EXPECT_EQ(Column(*page, 0), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(Column(*page, 1), (QStringList{"甲", "乙", "丙"}));
    EXPECT_EQ(Attached(*page), (QList<int>{1, 2, 3}));
    EXPECT_EQ(FindPage(PageRole::RouteLines), page.get());
    EXPECT_EQ(CLaneDlg::Share().Count(), 3);
    EXPECT_TRUE(prompts.messages.isEmpty());
}

TEST_F(LaneDlgTest, MissingIndexGivesAnEmptyList)
{
    CLaneDlg page(folder.Path());
    EXPECT_EQ(page.List()->rowCount(), 0);
    EXPECT_EQ(CLaneDlg::Share().Count(), 0);
    EXPECT_TRUE(prompts.messages.isEmpty());
}

TEST_F(LaneDlgTest, SavedMessageAppendsOrRenamesAndRewritesTheIndex)
{
    struct Case
    {
        int number;
        QStringList names;
        QList<int> attached;
        bool told;
    };
    // With three items stored, 4 is count + 1 and appends, while 2 renames the second item. 0 and
    // -1 are no item numbers and must change nothing, without a message.
    const Case cases[] = {
        {4, {"甲", "乙", "丙", "新"}, {1, 2, 3, 4}, true},
        {2, {"甲", "新", "丙"}, {1, 2, 3}, true},
        {0, {"甲", "乙", "丙"}, {1, 2, 3}, false},
        {-1, {"甲", "乙", "丙"}, {1, 2, 3}, false},
    };
    for (const Case& c : cases) {
        prompts.messages.clear();
        const auto page = Page({"甲", "乙", "丙"});
        // The message carries only the number, so the name travels through the shared index
        // object.
        CLaneDlg::Share().currentName = "新";
        SendPrivateMessage(page.get(), WM_ROUTELINE_SAVED, c.number);
        EXPECT_EQ(Column(*page, 1), c.names) << c.number;
        EXPECT_EQ(Attached(*page), c.attached) << c.number;
        EXPECT_EQ(folder.ReadIndex("index.fci").size(), static_cast<std::size_t>(c.names.size()));
        EXPECT_EQ(prompts.messages, c.told ? QStringList{"存储航线成功!"} : QStringList{});
    }
}

TEST_F(LaneDlgTest, PopupOpensBesideTheSelectedRowAndLoadsIt)
{
    const auto page = Page({"甲", "乙", "丙"});
    QStringList shown;
    QPoint at;
    // Takes the place of the real popup: records what would be shown and where, then picks the
    // second action, "设置路径".
    page->SetMenuPresenter([&](QMenu& menu, const QPoint& position) -> QAction* {
        for (QAction* action : menu.actions())
            shown << action->text();
        at = position;
        return menu.actions().at(1);
    });
    QTableWidget* list = page->List();

    emit list->customContextMenuRequested({5, 5});
    EXPECT_TRUE(shown.isEmpty()) << "no row selected";

    list->selectRow(1);
    emit list->customContextMenuRequested({5, 5});
    EXPECT_EQ(shown, (QStringList{"更改名称", "设置路径", "删除路径", "清空路径"}));
    const QRect row = list->visualItemRect(list->item(1, 0));
    EXPECT_EQ(at,
              list->viewport()->mapToGlobal(QPoint(row.left() + list->width() * 2 / 3, row.top())));
    // Row 1 counts from zero, whereas the message carries the item number, 2.
    EXPECT_EQ(view.received, (QVector<QPair<int, qintptr>>{{WM_ROUTELINE_LOAD, 2}}));
}

TEST_F(LaneDlgTest, DeletingRenumbersFilesRebuildsTheListAndTellsTheView)
{
    const auto page = Page({"甲", "乙", "丙", "丁"});
    page->RunCommand(StoredItemPage::Command::Delete, 2);
    EXPECT_EQ(Column(*page, 0), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(Column(*page, 1), (QStringList{"甲", "丙", "丁"}));
    EXPECT_EQ(Attached(*page), (QList<int>{1, 2, 3}));
    // Stored contents keep the number they were created with, so "item 3" in 2.fci proves that the
    // file itself moved down.
    EXPECT_EQ(folder.Read("2.fci"), "item 3");
    EXPECT_EQ(folder.Read("3.fci"), "item 4");
    EXPECT_FALSE(folder.Exists("4.fci"));
    EXPECT_EQ(view.received, (QVector<QPair<int, qintptr>>{{WM_ROUTELINE_DELETED, 2}}));
    EXPECT_TRUE(prompts.messages.isEmpty());
}

TEST_F(LaneDlgTest, FailedDeletionSaysSoAndKeepsEverything)
{
    const auto page = Page({"甲", "乙"});
    // The page has already read its index. A non-empty directory now takes the index's place, so
    // deletion fails only when the index is written, after the data files have moved, and those
    // moves have to be undone.
    QFile::remove(folder.CenterPath("index.fci"));
    QDir(folder.Path() + "Center").mkpath("index.fci/blocker");
    page->RunCommand(StoredItemPage::Command::Delete, 1);
    EXPECT_EQ(prompts.messages, QStringList{"删除航线失败!"});
    EXPECT_EQ(Column(*page, 1), (QStringList{"甲", "乙"}));
    // By then 2.fci had been moved onto 1.fci, so finding "item 1" here shows that the original
    // came back.
    EXPECT_EQ(folder.Read("1.fci"), "item 1");
    EXPECT_TRUE(view.received.isEmpty());
}

TEST_F(LaneDlgTest, RenamingRewritesTheIndexWithoutAMessage)
{
    const auto page = Page({"甲", "乙"});
    // The character takes two GBK bytes: 30 of them make 60 bytes, of which 24 characters, 48
    // bytes, are expected to remain.
    prompts.names = {QString(30, QChar(0x8DEF)), std::nullopt};
    page->RunCommand(StoredItemPage::Command::Rename, 2);
    const QString cut(24, QChar(0x8DEF));
    EXPECT_EQ(prompts.nameProposals, QStringList{"乙"});
    EXPECT_EQ(Column(*page, 1), (QStringList{"甲", cut}));
    EXPECT_EQ(folder.ReadIndex("index.fci").back().name, cut);

    page->RunCommand(StoredItemPage::Command::Rename, 1); // closed without OK
    EXPECT_EQ(Column(*page, 1), (QStringList{"甲", cut}));
    EXPECT_TRUE(prompts.messages.isEmpty());
    EXPECT_TRUE(view.received.isEmpty());
}

TEST_F(LaneDlgTest, ClearingDeletesEveryFileAndTheIndexWithoutTellingTheView)
{
    const auto page = Page({"甲", "乙", "丙"});
    page->RunCommand(StoredItemPage::Command::Clear, 1);
    EXPECT_EQ(page->List()->rowCount(), 0);
    EXPECT_EQ(CLaneDlg::Share().Count(), 0);
    // An empty folder means that the index file went along with the data files.
    EXPECT_TRUE(folder.CenterFiles().isEmpty());
    EXPECT_TRUE(view.received.isEmpty());
}

TEST_F(LaneDlgTest, UnreadableIndexIsReportedAndNeverOverwritten)
{
    // A directory in place of the index makes it unreadable rather than missing, so the page must
    // not treat the list as new and empty.
    QDir(folder.Path() + "Center").mkpath("index.fci/blocker");
    CLaneDlg page(folder.Path());
    EXPECT_EQ(prompts.messages, QStringList{"无法读取航线索引!"});
    CLaneDlg::Share().currentName = "新";
    // 1 would be a valid first number for an empty index, so the refusal comes from the failed
    // load and not from the number.
    SendPrivateMessage(&page, WM_ROUTELINE_SAVED, 1);
    EXPECT_EQ(prompts.messages.last(), "存储航线失败!");
    EXPECT_EQ(page.List()->rowCount(), 0);
    EXPECT_TRUE(QDir(folder.CenterPath("index.fci/blocker")).exists());
}
