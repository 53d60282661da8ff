/*
 * Checks the path file format, then drives PathSaver with a recording engine, scripted prompts and
 * a temporary program folder. The recorder is published as the map view and passes the page's load
 * and delete messages to the saver, while SavePath sends its own message to the page. Each fixture
 * test therefore opens a page first; without one SavePath finds no index and stores nothing.
 */
#include "navigation/paths/PathSaver.h"

#include "common/LittleEndian.h"
#include "engine/testing/RecordingKeldaMap.h"
#include "navigation/paths/PathFile.h"
#include "navigation/paths/ProgrammRouteDlg.h"
#include "navigation/storeditems/tests/MessageRecorder.h"
#include "navigation/storeditems/tests/StoredItemFixture.h"
#include "navigation/workflow/NavigationCommandIds.h"
#include "shell/CommandTable.h"
#include "shell/PageDirectory.h"
#include "widgets/testing/ScriptedPrompts.h"

#include <QAction>
#include <QMenu>
#include <QTableWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {

class PathSaverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PublishPage(PageRole::MapView, &view);
        // The share is static and outlives a test, so a name left by an earlier one is cleared
        // here.
        CProgrammRouteDlg::Share().currentName.clear();
        view.forward = [this](int message, int number) {
            if (message == WM_PATH_LOAD)
                saver.OnPathLoad(number);
            else if (message == WM_PATH_DELETED)
                saver.OnPathDeleted(number);
        };
        // A planned route, neither navigated nor simulated.
        engine.SetResult("HasRoute", true);
        // The explicit length of 8 keeps the bytes after the embedded zero, where a plain C string
        // would end.
        engine.routeData = QByteArray("\x01\xFF\x00route", 8);
    }

    // The files are stored before the page is built on them. On a repeated call the new page is
    // constructed before the old one is destroyed.
    void OpenPage(const QStringList& names)
    {
        folder.Store("index.ccj", ".ccj", names);
        page = std::make_unique<CProgrammRouteDlg>(folder.Path());
    }

    TempProgramFolder folder;
    RecordingKeldaMap engine;
    ScriptedPrompts prompts;
    MessageRecorder view;
    std::unique_ptr<CProgrammRouteDlg> page;
    int savedPathNumber = 0;
    int routeLineEditing = 1;
    // Declared last because its initializer uses the folder's path and binds to the engine and
    // both numbers above.
    PathSaver saver{savedPathNumber, routeLineEditing, engine, folder.Path()};
};

} // namespace

TEST(PathFile, LengthThenTheBytesAndDamagedLengthsBounded)
{
    const QByteArray data("\x00\x01\xFE", 3);
    const QByteArray file = EncodePath(data);
    EXPECT_EQ(file, QByteArray("\x03\x00\x00\x00\x00\x01\xFE", 7));
    EXPECT_EQ(DecodePath(file), data);

    // With 3 data bytes present, 1000 gives all three, -5 gives none, and 2 gives the first two
    // and ignores the third.
    const std::pair<std::int32_t, QByteArray> damaged[] = {
        {1000, data}, {-5, {}}, {2, data.left(2)}, {0, {}}};
    for (const auto& [length, expected] : damaged) {
        QByteArray bytes;
        le::AppendInt32(bytes, length);
        EXPECT_EQ(DecodePath(bytes + data), expected) << length;
    }
    // One byte is too short to hold the length field.
    EXPECT_TRUE(DecodePath("\x01").isEmpty());
}

TEST_F(PathSaverTest, ThirdPathIsProposedAsPath3AndStoredInFile3)
{
    OpenPage({"路径1", "路径2"});
    prompts.names = {QString("回家")};
    saver.SavePath();
    // Two paths are listed, so the next number, and the one in the proposed name, is 2 + 1 = 3.
    EXPECT_EQ(prompts.nameProposals, QStringList{"路径3"});
    EXPECT_EQ(DecodePath(folder.Read("3.ccj")), engine.routeData);
    EXPECT_EQ(savedPathNumber, 3);
    // SavePath itself writes only 3.ccj. The index entry, the new row and the success message come
    // from the page's handling of WM_PATH_SAVED.
    EXPECT_EQ(folder.ReadIndex("index.ccj").back(), (IndexEntry{3, "回家"}));
    EXPECT_EQ(page->List()->rowCount(), 3);
    EXPECT_EQ(prompts.messages, QStringList{"存储路径成功!"});
    // The engine's buffer is given back before the dialog opens.
    EXPECT_EQ(engine.Trace({"ReleaseRouteData"}), (QStringList{"ReleaseRouteData()"}));

    // Saved already: nothing happens until its points change.
    engine.ClearCalls();
    saver.SavePath();
    EXPECT_EQ(engine.CallCount("GetRouteData"), 0);
    EXPECT_EQ(prompts.nameProposals.size(), 1);
}

TEST_F(PathSaverTest, CancellingTheNameDialogStoresItAsPath)
{
    OpenPage({});
    // No value stands for a cancelled dialog: the save goes on under the fixed name, without a
    // number.
    prompts.names = {std::nullopt};
    saver.SavePath();
    EXPECT_EQ(folder.ReadIndex("index.ccj"), (std::vector<IndexEntry>{{1, "路径"}}));
}

TEST_F(PathSaverTest, SavesOnlyAPlannedRouteThatIsNotDrivenOrStored)
{
    struct Case
    {
        bool hasRoute;
        bool navigating;
        int simulation;
        int savedNumber;
        bool saved;
    };
    // Simulation values 1 and 2 block a save as paused or running playback, while 0 and 3 allow
    // it. The last case is refused only because the route already has a saved number.
    const Case cases[] = {
        {true, false, 0, 0, true},  {true, false, 3, 0, true},  {false, false, 0, 0, false},
        {true, true, 0, 0, false},  {true, false, 1, 0, false}, {true, false, 2, 0, false},
        {true, false, 0, 1, false},
    };
    for (const Case& c : cases) {
        // Starting again from one listed path makes 2.ccj the file an accepted save would write in
        // each case.
        OpenPage({"甲"});
        engine.SetResult("HasRoute", c.hasRoute);
        engine.SetResult("IsRouteNavigating", c.navigating);
        engine.SetResult("GetSimulationState", c.simulation);
        savedPathNumber = c.savedNumber;
        saver.SavePath();
        EXPECT_EQ(folder.Exists("2.ccj"), c.saved)
            << c.hasRoute << c.navigating << c.simulation << c.savedNumber;
        // A file left by an accepted case would make the next refused case look saved.
        QFile::remove(folder.CenterPath("2.ccj"));
    }
}

TEST_F(PathSaverTest, NoPathDataSavesNothing)
{
    OpenPage({});
    // With no bytes SavePath returns before both the buffer release and the name dialog.
    engine.routeData.clear();
    saver.SavePath();
    EXPECT_TRUE(prompts.nameProposals.isEmpty());
    EXPECT_EQ(engine.CallCount("ReleaseRouteData"), 0);
    EXPECT_EQ(savedPathNumber, 0);
    EXPECT_EQ(folder.CenterFiles(), QStringList{"index.ccj"});
}

TEST_F(PathSaverTest, LoadingFeedsEveryByteUnsignedThenRedraws)
{
    OpenPage({"甲", "乙"});
    // 0xFF must arrive as 255: passed on as a signed char it would be -1.
    folder.Write("2.ccj", EncodePath(QByteArray("\x07\xFF", 2)));
    engine.SetResult("FinishRouteData", true);
    page->RunCommand(StoredItemPage::Command::Load, 2);
    EXPECT_EQ(engine.Trace(),
              (QStringList{"ClearRoute()", "PutRouteDataByte(7)", "PutRouteDataByte(255)",
                           "FinishRouteData()", "RefreshOverlays()", "RedrawMap()"}));
    EXPECT_EQ(savedPathNumber, 2);
    EXPECT_EQ(routeLineEditing, 0);

    // The route came from a stored path: saving it does nothing.
    engine.ClearCalls();
    saver.SavePath();
    EXPECT_EQ(engine.CallCount("GetRouteData"), 0);
    EXPECT_FALSE(folder.Exists("3.ccj"));
}

TEST_F(PathSaverTest, RejectedDataEndsTheLoadSilentlyAfterTheRouteWasCleared)
{
    OpenPage({"甲"});
    folder.Write("1.ccj", EncodePath("abc"));
    struct Case
    {
        QVariantList putResults;
        bool finished;
        QStringList trace;
    };
    // In the first case the second byte, 98, is refused, so 99 is never sent. In the second all
    // three bytes are taken and the finish fails.
    const Case cases[] = {
        {{0, -1}, true, {"ClearRoute()", "PutRouteDataByte(97)", "PutRouteDataByte(98)"}},
        {{0},
         false,
         {"ClearRoute()", "PutRouteDataByte(97)", "PutRouteDataByte(98)", "PutRouteDataByte(99)",
          "FinishRouteData()"}},
    };
    for (const Case& c : cases) {
        engine.ClearCalls();
        engine.SetResults("PutRouteDataByte", c.putResults);
        engine.SetResult("FinishRouteData", c.finished);
        // Reset so that the 1 expected below can only come from this load.
        savedPathNumber = 0;
        page->RunCommand(StoredItemPage::Command::Load, 1);
        EXPECT_EQ(engine.Trace(), c.trace);
        // The number is set before the bytes are fed and so survives a refusal; routeLineEditing
        // is reset only after a successful finish and stays 1.
        EXPECT_EQ(savedPathNumber, 1);
        EXPECT_EQ(routeLineEditing, 1);
        EXPECT_TRUE(prompts.messages.isEmpty());
    }
}

TEST_F(PathSaverTest, MissingPathFileSaysSoAndLeavesTheRoute)
{
    OpenPage({"甲"});
    // The index still lists path 1; only its data file is gone.
    QFile::remove(folder.CenterPath("1.ccj"));
    page->RunCommand(StoredItemPage::Command::Load, 1);
    EXPECT_EQ(prompts.messages, QStringList{"读取路径失败!"});
    EXPECT_EQ(engine.CallCount("ClearRoute"), 0);
    EXPECT_EQ(savedPathNumber, 0);
}

TEST_F(PathSaverTest, DeletingPathOneOfThreeRenumbersFilesAndTheSavedNumber)
{
    // When path 1 goes, saved number 3 moves down to 2, 1 becomes 0 because that very path is
    // deleted, and 0 stays 0.
    const std::pair<int, int> cases[] = {{3, 2}, {1, 0}, {0, 0}};
    for (const auto& [before, after] : cases) {
        OpenPage({"甲", "乙", "丙"});
        savedPathNumber = before;
        page->RunCommand(StoredItemPage::Command::Delete, 1);
        EXPECT_EQ(savedPathNumber, after) << before;
        EXPECT_EQ(folder.CenterFiles(), (QStringList{"1.ccj", "2.ccj", "index.ccj"}));
        // The content shows that the old 2.ccj was moved into the freed number, not just that two
        // files remain.
        EXPECT_EQ(folder.Read("1.ccj"), "item 2");
        EXPECT_EQ(folder.ReadIndex("index.ccj"), (std::vector<IndexEntry>{{1, "乙"}, {2, "丙"}}));
    }
}

TEST_F(PathSaverTest, PageSpeaksOfRouteLinesInItsPopupAndPublishesItself)
{
    OpenPage({"甲"});
    EXPECT_EQ(FindPage(PageRole::PlannedPaths), page.get());
    QStringList shown;
    // The presenter notes the texts and returns no action, so no menu opens and no command is
    // chosen.
    page->SetMenuPresenter([&](QMenu& menu, const QPoint&) -> QAction* {
        for (QAction* action : menu.actions())
            shown << action->text();
        return nullptr;
    });
    page->List()->selectRow(0);
    emit page->List()->customContextMenuRequested({1, 1});
    EXPECT_EQ(shown, (QStringList{"更改名称", "设置航线", "删除航线", "清空航线"}));
}

TEST_F(PathSaverTest, RegistersSavePath)
{
    OpenPage({});
    CommandTable commands;
    saver.RegisterCommands(commands);
    commands.Execute(cmd::SavePath);
    // The saved number can become 1 only if the registered handler ran SavePath.
    EXPECT_EQ(savedPathNumber, 1);
}
