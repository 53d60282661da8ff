/*
 * Drives the route-line editor through its menu actions and the page's messages, with a recording
 * engine in place of the map and real files in a temporary folder. The editor works on variables
 * that the fixture owns, so tests set the click point or the loaded number directly and read the
 * results from the same variables. Engine answers are set by function name before an action, and
 * the recorded calls show what reached the engine. Loading and deleting start at a real CLaneDlg
 * page, whose messages go to the recorder published as the map view and from there to the editor.
 */
#include "navigation/routelines/RouteLineEditor.h"

#include "engine/testing/RecordingKeldaMap.h"
#include "navigation/routelines/LaneDlg.h"
#include "navigation/routelines/RouteLineFile.h"
#include "navigation/storeditems/tests/MessageRecorder.h"
#include "navigation/storeditems/tests/StoredItemFixture.h"
#include "navigation/workflow/testing/FakeFrameServices.h"
#include "shell/CommandTable.h"
#include "shell/PageDirectory.h"
#include "shell/view/MapMenuIds.h"
#include "widgets/testing/ScriptedPrompts.h"

#include <QTableWidget>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Holds the view state, the fakes and the editor. No page exists until OpenPage is called, which
// is the state the test of saving without a page relies on.
class RouteLineEditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PublishPage(PageRole::MapView, &view);
        CLaneDlg::Share().currentName.clear();
        // The lead's wiring: the view hands the page's messages to the editor.
        view.forward = [this](int message, int number) {
            if (message == WM_ROUTELINE_LOAD)
                editor.OnRouteLineLoad(number);
            else if (message == WM_ROUTELINE_DELETED)
                editor.OnRouteLineDeleted(number);
        };
        // The engine accepts points unless a test overrides this answer.
        engine.SetResult("AddRouteLinePoint", true);
    }

    void OpenPage(const QStringList& names)
    {
        folder.Store("index.fci", ".fci", names);
        page = std::make_unique<CLaneDlg>(folder.Path());
    }

    // Places waypoints by hand at the given points, as the engine numbers them.
    void AddByHand(const std::vector<std::pair<double, double>>& points)
    {
        // The fake engine does not count points itself, so its count is set before each one: 0
        // gives "航路点1", 1 gives "航路点2". After the loop the answer still excludes the last point,
        // so tests that depend on the count set it again.
        for (const auto& [lon, lat] : points) {
            engine.SetResult("GetRouteLinePointCount", static_cast<int>(waypoints.size()));
            longitude = lon;
            latitude = lat;
            editor.AddWaypoint();
        }
        // Drops the calls made while setting up, so that a test's trace holds only its own action;
        // the answers set above stay.
        engine.ClearCalls();
    }

    // Number and name together, so that a test can tell renumbering from names changing places.
    QStringList Names() const
    {
        QStringList names;
        for (const RouteLinePoint& point : waypoints)
            names << QString("%1:%2").arg(point.number).arg(point.name);
        return names;
    }

    TempProgramFolder folder;
    RecordingKeldaMap engine;
    ScriptedPrompts prompts;
    FakeFrameServices frame;
    MessageRecorder view;
    std::unique_ptr<CLaneDlg> page;

    std::vector<RouteLinePoint> waypoints;
    // 0 means that the line under edit does not come from a stored file.
    int loadedRouteLine = 0;
    int routeLineEditing = 1;
    int mouseTool = 1;
    double longitude = 116.4;
    double latitude = 39.9;
    QWidget focus;
    // Declared last because members are built in declaration order, and the editor is given
    // references to the fields above as well as the folder's path.
    RouteLineEditor editor{
        {waypoints, loadedRouteLine, routeLineEditing, mouseTool, longitude, latitude, &focus},
        engine,
        folder.Path()};
};

} // namespace

TEST_F(RouteLineEditorTest, AddingAWaypointNamesItByTheEngineCountAndStoresItsUnits)
{
    engine.SetResult("GetRouteLinePointCount", 0);
    editor.AddWaypoint();
    // The engine receives the position in degrees and mode 2, placed by hand, while the list below
    // keeps it in stored units.
    EXPECT_EQ(engine.Trace({"AddRouteLinePoint", "ShowRouteLine", "RefreshOverlays", "RedrawMap"}),
              (QStringList{"AddRouteLinePoint(116.4, 39.9, \"航路点1\", 2)", "ShowRouteLine(1)",
                           "RefreshOverlays()", "RedrawMap()"}));
    ASSERT_EQ(waypoints.size(), 1u);
    EXPECT_EQ(waypoints[0].number, 1);
    // Repeats the multiplication and truncation of ToStoredDegrees, so the two agree even if the
    // product falls just below 41904000.
    EXPECT_EQ(waypoints[0].longitude, static_cast<int>(116.4 * 360000));
    EXPECT_EQ(waypoints[0].latitude, static_cast<int>(39.9 * 360000));
    EXPECT_EQ(waypoints[0].name, "航路点1");
}

TEST_F(RouteLineEditorTest, RefusedWaypointSaysSoAndChangesNothing)
{
    engine.SetResult("AddRouteLinePoint", false);
    editor.AddWaypoint();
    EXPECT_EQ(prompts.messages, QStringList{"添加航路点失败!"});
    EXPECT_TRUE(waypoints.empty());
    EXPECT_EQ(engine.CallCount("ShowRouteLine"), 0);
}

TEST_F(RouteLineEditorTest, DeletingTheSecondOfThreeRenumbersAndEndsEditing)
{
    AddByHand({{116.1, 39.1}, {116.2, 39.2}, {116.3, 39.3}});
    // The engine's answer to which waypoint lies at the click: a number counted from 1, or 0 for
    // none.
    engine.SetResult("FindRouteLinePoint", 2);
    engine.SetResult("DeleteRouteLinePoint", true);
    editor.DeleteWaypoint();
    // The numbers close up but the names stay, so "航路点3" is now number 2.
    EXPECT_EQ(Names(), (QStringList{"1:航路点1", "2:航路点3"}));
    EXPECT_EQ(routeLineEditing, 0);
    EXPECT_EQ(engine.Trace({"DeleteRouteLinePoint"}), QStringList{"DeleteRouteLinePoint(2)"});

    // The next one is named by the engine's count + 1: a name already borne.
    engine.SetResult("GetRouteLinePointCount", 2);
    editor.AddWaypoint();
    EXPECT_EQ(Names(), (QStringList{"1:航路点1", "2:航路点3", "3:航路点3"}));
}

TEST_F(RouteLineEditorTest, RefusedDeletionKeepsTheWaypointsButStillEndsEditing)
{
    AddByHand({{116.1, 39.1}, {116.2, 39.2}});
    engine.SetResult("FindRouteLinePoint", 1);
    engine.SetResult("DeleteRouteLinePoint", false);
    editor.DeleteWaypoint();
    EXPECT_EQ(Names(), (QStringList{"1:航路点1", "2:航路点2"}));
    // Editing ends whether or not the engine deletes the point; only the list and the redraw
    // depend on its answer.
    EXPECT_EQ(routeLineEditing, 0);
    EXPECT_EQ(engine.CallCount("RedrawMap"), 0);
}

TEST_F(RouteLineEditorTest, MovingTheLastWaypointUpSwapsItInEngineListAndFile)
{
    // Saving needs an open page; with an empty index the line becomes number 1.
    OpenPage({});
    AddByHand({{116.1, 39.1}, {116.2, 39.2}, {116.3, 39.3}});
    // This answer stays fixed, so both moves below act on waypoint 3 of 3.
    engine.SetResult("FindRouteLinePoint", 3);
    engine.SetResult("GetRouteLinePointCount", 3);
    engine.SetResult("SwapRouteLinePoints", true);

    editor.MoveWaypointDown(); // the last one cannot go down
    EXPECT_EQ(engine.CallCount("SwapRouteLinePoints"), 0);

    editor.MoveWaypointUp();
    EXPECT_EQ(engine.Trace({"SwapRouteLinePoints"}), QStringList{"SwapRouteLinePoints(3, 2)"});
    // Names and positions change places while the numbers keep following list order, as the file
    // needs them in route order.
    EXPECT_EQ(Names(), (QStringList{"1:航路点1", "2:航路点3", "3:航路点2"}));
    EXPECT_EQ(waypoints[1].longitude, ToStoredDegrees(116.3));
    EXPECT_EQ(waypoints[2].latitude, ToStoredDegrees(39.2));

    editor.SaveRouteLine();
    // Reads the file back to show that the new order was saved, with the numbers already adjusted.
    const std::vector<RouteLinePoint> saved = DecodeRouteLine(folder.Read("1.fci"));
    ASSERT_EQ(saved.size(), 3u);
    EXPECT_EQ(saved[1].name, "航路点3");
    EXPECT_EQ(saved[1].number, 2);
    EXPECT_EQ(saved[1].longitude, ToStoredDegrees(116.3));
}

TEST_F(RouteLineEditorTest, RefusedSwapLeavesTheList)
{
    AddByHand({{116.1, 39.1}, {116.2, 39.2}});
    engine.SetResult("FindRouteLinePoint", 1);
    engine.SetResult("GetRouteLinePointCount", 2);
    engine.SetResult("SwapRouteLinePoints", false);
    editor.MoveWaypointDown();
    editor.MoveWaypointUp(); // waypoint 1 cannot go up
    // Only the move down reached the engine. Its refusal must leave the list alone, or the two
    // would hold different orders.
    EXPECT_EQ(engine.Trace({"SwapRouteLinePoints"}), QStringList{"SwapRouteLinePoints(1, 2)"});
    EXPECT_EQ(Names(), (QStringList{"1:航路点1", "2:航路点2"}));
}

TEST_F(RouteLineEditorTest, RenamingCutsTheNameToTheField)
{
    AddByHand({{116.1, 39.1}});
    engine.SetResult("FindRouteLinePoint", 1);
    engine.SetResult("RenameRouteLinePoint", true);
    // The name field holds 19 bytes plus a final zero. Nine two-byte characters take 18 and a
    // tenth would need 20, so nine remain.
    prompts.names = {QString(12, QChar(0x6E2F)), std::nullopt}; // 24 bytes, then cancel
    editor.RenameWaypoint();
    const QString cut(9, QChar(0x6E2F));
    EXPECT_EQ(prompts.nameProposals, QStringList{"航路点1"});
    // The engine gets the shortened name too, so the map shows what a saved file will give back.
    EXPECT_EQ(engine.Trace({"RenameRouteLinePoint"}),
              QStringList{QString("RenameRouteLinePoint(1, \"%1\")").arg(cut)});
    EXPECT_EQ(waypoints[0].name, cut);

    // The second scripted answer is a cancelled prompt, so the engine is not called again.
    editor.RenameWaypoint();
    EXPECT_EQ(engine.CallCount("RenameRouteLinePoint"), 1);

    engine.SetResult("FindRouteLinePoint", 0); // not on a waypoint
    editor.RenameWaypoint();
    // Still two proposals: away from a waypoint no prompt opens.
    EXPECT_EQ(prompts.nameProposals.size(), 2);
}

TEST_F(RouteLineEditorTest, NavigationNeedsTheReceiverWaypointsAndTheRightState)
{
    struct Case
    {
        bool connected;
        int count;
        bool navigating;
        QStringList calls;
    };
    // Each case tries both starting and cancelling. The fake's navigating answer does not change
    // in between, so it alone decides which of the two goes through: 1 when idle, 0 when
    // navigating. Without a receiver or without waypoints, neither does.
    const Case cases[] = {
        {true, 2, false, {"SetRouteLineNavigation(1)"}},
        {true, 2, true, {"SetRouteLineNavigation(0)"}},
        {false, 2, false, {}},
        {false, 2, true, {}},
        {true, 0, false, {}},
        {true, 0, true, {}},
    };
    for (const Case& c : cases) {
        frame.connected = c.connected;
        engine.SetResult("GetRouteLinePointCount", c.count);
        engine.SetResult("IsRouteLineNavigating", c.navigating);
        engine.ClearCalls();
        editor.StartNavigation();
        editor.CancelNavigation();
        EXPECT_EQ(engine.Trace({"SetRouteLineNavigation"}), c.calls)
            << c.connected << c.count << c.navigating;
    }
}

TEST_F(RouteLineEditorTest, CancellingTheRouteLineForgetsItAll)
{
    AddByHand({{116.1, 39.1}});
    // Any number but 0 serves here, since cancelling must reset it.
    loadedRouteLine = 3;
    editor.CancelRouteLine();
    EXPECT_TRUE(waypoints.empty());
    EXPECT_EQ(loadedRouteLine, 0);
    EXPECT_EQ(routeLineEditing, 0);
    EXPECT_EQ(engine.Trace({"ClearRouteLine"}), QStringList{"ClearRouteLine()"});
}

TEST_F(RouteLineEditorTest, SavingANewLineWithThreeStoredWritesFileFour)
{
    OpenPage({"甲", "乙", "丙"});
    AddByHand({{116.4, 39.9}});
    prompts.names = {QString("丁线")};
    editor.SaveRouteLine();
    // A new line has no name in the index, so the prompt starts empty.
    EXPECT_EQ(prompts.nameProposals, QStringList{""});
    EXPECT_EQ(DecodeRouteLine(folder.Read("4.fci")).size(), 1u);
    // The saved line now counts as loaded, so saving again would overwrite file 4 instead of
    // adding a fifth.
    EXPECT_EQ(loadedRouteLine, 4);
    EXPECT_EQ(folder.ReadIndex("index.fci").back(), (IndexEntry{4, "丁线"}));
    EXPECT_EQ(page->List()->rowCount(), 4);
    EXPECT_EQ(prompts.messages, QStringList{"存储航线成功!"});
}

TEST_F(RouteLineEditorTest, SavingALoadedLineOverwritesItsFileUnderItsName)
{
    OpenPage({"甲", "乙", "丙"});
    // Replaces the fixture's placeholder contents with a real one-point line that can be loaded.
    folder.Write("2.fci",
                 EncodeRouteLine({{1, ToStoredDegrees(116.0), ToStoredDegrees(39.0), "A"}}));
    page->RunCommand(StoredItemPage::Command::Load, 2);
    ASSERT_EQ(loadedRouteLine, 2);
    AddByHand({{116.5, 39.5}});

    prompts.names = {std::nullopt}; // closed: the proposal stays
    editor.SaveRouteLine();
    EXPECT_EQ(prompts.nameProposals, QStringList{"乙"});
    // One point came from the file and one was added by hand.
    EXPECT_EQ(DecodeRouteLine(folder.Read("2.fci")).size(), 2u);
    // Still three entries: the save updated number 2 and appended nothing.
    EXPECT_EQ(folder.ReadIndex("index.fci").size(), 3u);
    EXPECT_EQ(folder.ReadIndex("index.fci")[1], (IndexEntry{2, "乙"}));
    EXPECT_EQ(loadedRouteLine, 2);
}

TEST_F(RouteLineEditorTest, NumberOfAClearedListIsNotReused)
{
    OpenPage({"甲", "乙"});
    loadedRouteLine = 2;
    page->RunCommand(StoredItemPage::Command::Clear, 1); // the view is not told
    AddByHand({{116.4, 39.9}});
    editor.SaveRouteLine();
    // The index is empty, so RecordSave would refuse 2, which lies beyond count + 1. The line has
    // to be saved as new, under number 1.
    EXPECT_EQ(loadedRouteLine, 1);
    EXPECT_TRUE(folder.Exists("1.fci"));
    EXPECT_FALSE(folder.Exists("2.fci"));
    EXPECT_EQ(folder.ReadIndex("index.fci").size(), 1u);
}

TEST_F(RouteLineEditorTest, SavingWithoutThePageOrWithoutWaypoints)
{
    editor.SaveRouteLine(); // nothing to save
    EXPECT_TRUE(prompts.messages.isEmpty());
    AddByHand({{116.4, 39.9}});
    editor.SaveRouteLine();
    EXPECT_EQ(prompts.messages, QStringList{"存储航线失败!"});
    EXPECT_EQ(loadedRouteLine, 0);
    // The failure must leave no data file behind that no index lists.
    EXPECT_TRUE(folder.CenterFiles().isEmpty());
}

TEST_F(RouteLineEditorTest, LoadingAddsTheStoredPointsForTheEngineToShowWhole)
{
    OpenPage({"甲", "乙"});
    folder.Write("2.fci",
                 EncodeRouteLine({{1, ToStoredDegrees(116.4), ToStoredDegrees(39.9), "A"},
                                  {2, ToStoredDegrees(117.0), ToStoredDegrees(40.0), "B"}}));
    engine.SetResult("GetMouseTool", 1);
    // Tool and editing flag start at 0 so that the checks below can see loading switch both on.
    mouseTool = 0;
    routeLineEditing = 0;
    page->RunCommand(StoredItemPage::Command::Load, 2);
    // The order matters: the old line is cleared before the first point is added, and the new one
    // is shown once, after the last. Mode 1 marks points read from a file.
    EXPECT_EQ(engine.Trace(),
              (QStringList{"ClearRouteLine()", "AddRouteLinePoint(116.4, 39.9, \"A\", 1)",
                           "AddRouteLinePoint(117, 40, \"B\", 1)", "ShowRouteLine(1)",
                           "SetMouseTool(1)"}));
    EXPECT_EQ(Names(), (QStringList{"1:A", "2:B"}));
    EXPECT_EQ(loadedRouteLine, 2);
    EXPECT_EQ(routeLineEditing, 1);
    EXPECT_EQ(mouseTool, 1);
}

TEST_F(RouteLineEditorTest, LoadingAMissingFileSaysSoAndKeepsTheLineUnderEdit)
{
    OpenPage({"甲", "乙"});
    AddByHand({{116.4, 39.9}});
    // The index still lists number 2, so the page passes the load on and the editor meets the
    // missing file.
    QFile::remove(folder.CenterPath("2.fci"));
    page->RunCommand(StoredItemPage::Command::Load, 2);
    EXPECT_EQ(prompts.messages, QStringList{"读取航线失败!"});
    EXPECT_EQ(Names(), QStringList{"1:航路点1"});
    EXPECT_EQ(loadedRouteLine, 0);
    // The file has to be read before the current line is cleared, or a failed load would lose the
    // user's work.
    EXPECT_EQ(engine.CallCount("ClearRouteLine"), 0);
}

TEST_F(RouteLineEditorTest, LoadedNumberFollowsThePageRenumbering)
{
    // Loaded number before and after item 2 is deleted: 4 moves down to 3, 2 itself becomes 0, 1
    // lies below the gap and stays, and 0 remains no line.
    const std::pair<int, int> cases[] = {{4, 3}, {2, 0}, {1, 1}, {0, 0}};
    for (const auto& [before, after] : cases) {
        // Each round starts again from four items, since the deletion leaves three.
        OpenPage({"甲", "乙", "丙", "丁"});
        loadedRouteLine = before;
        engine.ClearCalls();
        page->RunCommand(StoredItemPage::Command::Delete, 2);
        EXPECT_EQ(loadedRouteLine, after) << before;
        // Deleting the line shown takes it off the map.
        EXPECT_EQ(engine.CallCount("ClearRouteLine"), before == 2 ? 1 : 0) << before;
    }
}

TEST_F(RouteLineEditorTest, RegistersTheNineMenuCommands)
{
    CommandTable commands;
    editor.RegisterCommands(commands);
    for (int id : {cmd::AddWaypoint, cmd::DeleteWaypoint, cmd::RenameWaypoint, cmd::WaypointUp,
                   cmd::WaypointDown, cmd::RouteLineStartNavigation, cmd::RouteLineCancelNavigation,
                   cmd::CancelRouteLine, cmd::SaveRouteLine})
        EXPECT_TRUE(commands.State(id).enabled) << id;
    // Runs one command through the table to show that its id reaches the editor.
    commands.Execute(cmd::CancelRouteLine);
    EXPECT_EQ(engine.Trace({"ClearRouteLine"}), QStringList{"ClearRouteLine()"});
}
