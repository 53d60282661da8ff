/*
 * Drives the workflow against a recording engine and a fake frame, then compares the calls that
 * reached the engine with expected text. Engine answers are scripted before each action, while the
 * fake frame supplies the connection and the GPS fix and collects notices and toolbar calls. Many
 * tests run several cases on one fixture, so they clear the recorded calls and script the state
 * again before each case. The shared state to watch is playbackKind, which is global, and
 * savedPathNumber, which the workflow changes through a reference.
 */
#include "navigation/workflow/NavigationWorkflow.h"

#include "EngineStates.h"
#include "navigation/workflow/PlaybackKind.h"
#include "navigation/workflow/testing/FakeFrameServices.h"
#include "shell/CommandIds.h"

#include <gtest/gtest.h>

namespace {

// Members are built in declaration order and destroyed in reverse, so the fake frame is installed
// before the workflow exists and removed after it is gone.
class NavigationWorkflowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Reset before and after each test, because the kind is global and would otherwise leak
        // from one test into the next.
        playbackKind = playback::kNothing;
        frame.fixLongitude = 116.4;
        frame.fixLatitude = 39.9;
    }
    void TearDown() override { playbackKind = playback::kNothing; }

    // Keeps the calls that switch navigation, plan or speak and leaves out queries and redraws.
    // The result follows the order of the calls, not of these names: a route line gives
    // PlanRouteLine before SetRouteLineNavigation.
    QStringList Actions() const
    {
        return engine.Trace({"SetRouteNavigation", "SetPositionRouteNavigation",
                             "SetRouteLineNavigation", "PlanRouteLine", "NavigateFromPosition",
                             "Speak"});
    }

    FakeFrameServices frame;
    RecordingKeldaMap engine;
    // Starts above zero so that a reset to 0 can be seen.
    int savedPathNumber = 7;
    // Holds references to the engine and the number, so it has to be declared after both.
    NavigationWorkflow workflow{engine, savedPathNumber};
};

} // namespace

TEST_F(NavigationWorkflowTest, RoutePointsTakeTheClickedPointAndForgetTheStoredPath)
{
    // Longitude and latitude get different values, so swapping them would show in the trace.
    engine.SetResult("ScreenToLongitude", 116.5);
    engine.SetResult("ScreenToLatitude", 39.5);
    workflow.SetStartPoint({10, 20});
    EXPECT_EQ(savedPathNumber, 0);
    // Set again before each further command; otherwise the 0 left by the previous one would hide a
    // missing reset.
    savedPathNumber = 3;
    workflow.AddViaPoint({10, 20});
    EXPECT_EQ(savedPathNumber, 0);
    savedPathNumber = 3;
    workflow.SetEndPoint({10, 20});
    EXPECT_EQ(savedPathNumber, 0);
    EXPECT_EQ(engine.Trace({"SetStartPoint", "AddViaPoint", "SetEndPoint"}),
              QStringList({"SetStartPoint(116.5, 39.5, 0, 1, \"起点\")",
                           "AddViaPoint(116.5, 39.5, 0, \"途经点\")",
                           "SetEndPoint(116.5, 39.5, 0, 1, \"终点\")"}));
}

TEST_F(NavigationWorkflowTest, ViaPointCommandsForgetTheStoredPath)
{
    engine.SetResult("DeleteViaPoint", true);
    // The number reaches the engine unchanged: 2 stays 2, with no shift to a zero-based index.
    workflow.DeleteViaPoint(2);
    EXPECT_EQ(savedPathNumber, 0);
    savedPathNumber = 4;
    workflow.ClearViaPoints();
    EXPECT_EQ(savedPathNumber, 0);
    EXPECT_EQ(engine.Trace({"DeleteViaPoint", "ClearViaPoints"}),
              QStringList({"DeleteViaPoint(2)", "ClearViaPoints()"}));
    // The two commands together must redraw the map twice.
    EXPECT_EQ(engine.CallCount("RedrawMap"), 2);
}

TEST_F(NavigationWorkflowTest, StartNavigation)
{
    struct Case
    {
        const char* name;
        EngineState state;
        bool connected;
        // Matters only in the cases that reach NavigateFromPosition; the others carry true without
        // using it.
        bool navigateFromPositionSucceeds;
        QStringList expected;
    };
    EngineState route;
    route.route = true;
    EngineState routeNavigating = route;
    routeNavigating.routeNavigating = true;
    EngineState positionRoute;
    positionRoute.positionRoute = true;
    EngineState positionNavigating = positionRoute;
    positionNavigating.positionNavigating = true;
    EngineState routeLine;
    // Two points are navigated as a route line, while the single point with a destination below is
    // navigated from the current fix.
    routeLine.routeLinePoints = 2;
    EngineState onePointAndDestination;
    onePointAndDestination.routeLinePoints = 1;
    onePointAndDestination.destination = true;
    EngineState nothing;

    // The announcement is expected after a route, a position route or an accepted start from the
    // position, but not after a route line or a refusal.
    const QString announce = "Speak(\"开始导航\", 1)";
    // The empty lists matter as much as the full ones: without a connection, with navigation
    // already running or with nothing planned, the engine must get none of the traced calls. The 2
    // in NavigateFromPosition is the shortest-time preference, after the longitude and latitude of
    // the fake fix.
    const Case cases[] = {
        {"not connected", route, false, true, {}},
        {"planned route", route, true, true, {"SetRouteNavigation(1)", announce}},
        {"planned route already navigated", routeNavigating, true, true, {}},
        {"position route", positionRoute, true, true, {"SetPositionRouteNavigation(1)", announce}},
        {"position route already navigated", positionNavigating, true, true, {}},
        {"route line: nothing announced",
         routeLine,
         true,
         true,
         {"PlanRouteLine()", "SetRouteLineNavigation(1)"}},
        {"one waypoint and a destination: from the position",
         onePointAndDestination,
         true,
         true,
         {"NavigateFromPosition(116.4, 39.9, 2)", announce}},
        {"refused from the position",
         onePointAndDestination,
         true,
         false,
         {"NavigateFromPosition(116.4, 39.9, 2)"}},
        {"nothing to navigate", nothing, true, true, {}},
    };
    for (const Case& c : cases) {
        // The engine is shared by all cases, so earlier calls must go before the next trace is
        // compared.
        engine.ClearCalls();
        Script(engine, c.state);
        engine.SetResult("PlanRouteLine", true);
        engine.SetResult("NavigateFromPosition", c.navigateFromPositionSucceeds);
        frame.connected = c.connected;
        workflow.StartNavigation();
        EXPECT_EQ(Actions(), c.expected) << c.name;
    }
}

TEST_F(NavigationWorkflowTest, CancelNavigationSwitchesOffWhatRuns)
{
    struct Case
    {
        const char* name;
        EngineState state;
        bool connected;
        QStringList expected;
    };
    EngineState route;
    route.route = true;
    route.routeNavigating = true;
    // Has a route that is not being navigated, so cancelling must send nothing.
    EngineState idleRoute;
    idleRoute.route = true;
    EngineState position;
    position.positionRoute = true;
    position.positionNavigating = true;
    EngineState routeLine;
    routeLine.routeLinePoints = 1;
    routeLine.routeLineNavigating = true;
    // Each running kind is switched off through its own setter with 0, and no cancellation is
    // announced. The last case repeats the running route without a connection, where the command
    // has no effect.
    const Case cases[] = {
        {"route", route, true, {"SetRouteNavigation(0)"}},
        {"route not navigated", idleRoute, true, {}},
        {"position route", position, true, {"SetPositionRouteNavigation(0)"}},
        {"route line", routeLine, true, {"SetRouteLineNavigation(0)"}},
        {"not connected", route, false, {}},
    };
    for (const Case& c : cases) {
        engine.ClearCalls();
        Script(engine, c.state);
        frame.connected = c.connected;
        workflow.CancelNavigation();
        EXPECT_EQ(Actions(), c.expected) << c.name;
    }
}

TEST_F(NavigationWorkflowTest, SimulationStartsOnlyFromIdle)
{
    // State 0 is idle: the drive starts, the toolbar appears and the start is announced.
    engine.SetResult("GetSimulationState", 0);
    engine.SetResult("ControlSimulation", true);
    workflow.StartSimulation();
    EXPECT_EQ(playbackKind, playback::kSimulation);
    EXPECT_EQ(frame.toolbarCalls, QStringList({"show"}));
    EXPECT_EQ(engine.Trace({"ControlSimulation", "Speak"}),
              QStringList({"ControlSimulation(0, 0)", "Speak(\"开始模拟导航\", 1)"}));

    engine.ClearCalls();
    // Begins with another kind so that the change to simulation is visible.
    playbackKind = playback::kTrackReplay;
    engine.SetResult("GetSimulationState", 1);
    workflow.StartSimulation();
    EXPECT_EQ(playbackKind, playback::kSimulation) << "set even while a drive is paused";
    EXPECT_EQ(engine.Trace({"ControlSimulation", "Speak"}), QStringList());

    engine.ClearCalls();
    // A finished drive, state 3, may be started again as an idle one may. The engine refuses this
    // time, so the start is tried but not announced.
    engine.SetResult("GetSimulationState", 3);
    engine.SetResult("ControlSimulation", false);
    workflow.StartSimulation();
    EXPECT_EQ(engine.Trace({"ControlSimulation", "Speak"}),
              QStringList({"ControlSimulation(0, 0)"}));
}

TEST_F(NavigationWorkflowTest, PlayAndStopActOnWhatThePlaybackKindNames)
{
    struct Case
    {
        std::int16_t kind;
        QStringList expected;
    };
    // Each pair is what PlayPause and then StopPlayback send: 1 for play, 2 for stop. The kind
    // also chooses the engine function, and an overview or no playback sends nothing.
    const Case cases[] = {
        {playback::kSimulation, {"ControlSimulation(1, 0)", "ControlSimulation(2, 0)"}},
        {playback::kTrackReplay, {"ControlTrackReplay(1, 1)", "ControlTrackReplay(2, 500)"}},
        {playback::kTrackOverview, {}},
        {playback::kNothing, {}},
    };
    for (const Case& c : cases) {
        engine.ClearCalls();
        playbackKind = c.kind;
        workflow.PlayPause();
        workflow.StopPlayback();
        EXPECT_EQ(engine.Trace({"ControlSimulation", "ControlTrackReplay"}), c.expected) << c.kind;
    }
}

TEST_F(NavigationWorkflowTest, ClearSessionEndsPlaybackThenClearsInOrder)
{
    struct Case
    {
        std::int16_t kind;
        QString ending;
    };
    // Ending differs by kind: an overview is switched off for its track, while a simulation or a
    // replay gets control code 3. With nothing playing there is no ending call.
    const Case cases[] = {
        {playback::kTrackOverview, "SetTrackOverview(4, 0, 0)"},
        {playback::kSimulation, "ControlSimulation(3, 0)"},
        {playback::kTrackReplay, "ControlTrackReplay(3, 1)"},
        {playback::kNothing, {}},
    };
    // A track other than the initial 0 shows that the stored index is the one passed on.
    playbackTrack = 4;
    for (const Case& c : cases) {
        engine.ClearCalls();
        frame.toolbarCalls.clear();
        savedPathNumber = 5;
        playbackKind = c.kind;
        workflow.ClearSession();
        QStringList expected;
        if (!c.ending.isEmpty())
            expected << c.ending;
        // Playback must end before the points, the route and the route line are cleared, in this
        // order.
        expected << "ClearRoutePoints()"
                 << "ClearRoute()"
                 << "ClearRouteLine()";
        // All three ending calls are traced, so ending the wrong kind of playback fails too.
        EXPECT_EQ(engine.Trace({"SetTrackOverview", "ControlSimulation", "ControlTrackReplay",
                                "ClearRoutePoints", "ClearRoute", "ClearRouteLine"}),
                  expected)
            << c.kind;
        EXPECT_EQ(playbackKind, playback::kNothing);
        EXPECT_EQ(savedPathNumber, 0);
        // The toolbar is hidden once in every case, even when nothing was playing.
        EXPECT_EQ(frame.toolbarCalls, QStringList({"hide"}));
    }
}

TEST_F(NavigationWorkflowTest, PlayAfterClearDoesNothingAndThePlaybackButtonsAreDisabled)
{
    playbackKind = playback::kSimulation;
    workflow.ClearSession();
    // Drops the ControlSimulation call made by clearing itself, so the trace below covers
    // PlayPause alone.
    engine.ClearCalls();
    workflow.PlayPause();
    EXPECT_EQ(engine.Trace({"ControlSimulation", "ControlTrackReplay"}), QStringList());
    for (int id : {cmd::PlaybackPlay, cmd::PlaybackPause, cmd::PlaybackStop})
        EXPECT_FALSE(workflow.IsCommandEnabled(id)) << id;
}

TEST_F(NavigationWorkflowTest, OneKeyNavigationStartsFromTheCurrentFix)
{
    // The engine is ready to accept, so the first false can only come from the missing connection;
    // the call count confirms that the engine was not asked.
    engine.SetResult("NavigateToNearest", true);
    EXPECT_FALSE(workflow.NavigateToNearest(0)) << "not connected";
    EXPECT_EQ(engine.CallCount("NavigateToNearest"), 0);
    frame.connected = true;
    EXPECT_TRUE(workflow.NavigateToNearest(0));
    // Kinds 0 and 4 are the two ends of the range, and each must arrive unchanged as the last
    // argument.
    EXPECT_TRUE(workflow.NavigateToNearest(4));
    EXPECT_EQ(engine.Trace({"NavigateToNearest"}),
              QStringList({"NavigateToNearest(116.4, 39.9, 2, 0)",
                           "NavigateToNearest(116.4, 39.9, 2, 4)"}));
}

TEST_F(NavigationWorkflowTest, SavingTheClickedPointKeepsEverythingEntered)
{
    engine.SetResult("AddAddressBookEntry", true);
    // Stands in for the editor dialog: it receives an empty entry, fills it in and returns true as
    // if confirmed.
    workflow.SaveClickedPoint({120, 80}, [](AddressBookEntry& entry) {
        EXPECT_TRUE(entry.name.isEmpty());
        entry = {"公司", "010-1234", "长安街1号", "前门", 9};
        return true;
    });
    // The engine takes the fields in another order than the entry holds them, with the number 9
    // first and the name third. The label uses the same pixel and the entered name, and the
    // address book is released last.
    EXPECT_EQ(engine.Trace({"AddAddressBookEntry", "AddMapLabel", "ReleaseAddressBook"}),
              QStringList({"AddAddressBookEntry(120, 80, 1, 9, \"010-1234\", \"长安街1号\", "
                           "\"公司\", \"前门\")",
                           "AddMapLabel(120, 80, \"公司\", 5, 1, 0)", "ReleaseAddressBook()"}));
    EXPECT_EQ(frame.notices, QStringList{"已存入地址簿"});

    engine.ClearCalls();
    // A cancelled editor stores nothing, yet the address book is still released.
    workflow.SaveClickedPoint({1, 2}, [](AddressBookEntry&) { return false; });
    EXPECT_EQ(engine.Trace({"AddAddressBookEntry", "AddMapLabel", "ReleaseAddressBook"}),
              QStringList({"ReleaseAddressBook()"}));

    engine.ClearCalls();
    engine.SetResult("AddAddressBookEntry", false);
    workflow.SaveClickedPoint({1, 2}, [](AddressBookEntry&) { return true; });
    EXPECT_EQ(engine.CallCount("AddMapLabel"), 0) << "no label for a refused entry";
    // ClearCalls empties the engine's record, not the frame's notices, so the one from the first
    // save is still there and the size must stay 1.
    EXPECT_EQ(frame.notices.size(), 1) << "nor a notice";
    EXPECT_EQ(engine.CallCount("ReleaseAddressBook"), 1);
}

TEST_F(NavigationWorkflowTest, AutoRerouteToggles)
{
    // Reads give true, then false. Each toggle must send the opposite of what it read, so the
    // setter gets false and then true.
    engine.SetResults("GetAutoReroute", {true, false});
    workflow.ToggleAutoReroute();
    workflow.ToggleAutoReroute();
    EXPECT_EQ(engine.Trace({"SetAutoReroute"}),
              QStringList({"SetAutoReroute(false)", "SetAutoReroute(true)"}));
}
