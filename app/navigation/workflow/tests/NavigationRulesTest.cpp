/*
 * Checks which navigation commands are offered for a given engine state, connection and playback
 * kind. Small builders describe typical states, Script loads them into a recording engine, and
 * tables of cases compare the rule functions with the expected answers. The main menu and toolbar
 * rules and the View menu rules are tested separately because they differ for some states. The
 * playback buttons also depend on the global playbackKind, which their test sets and restores.
 */
#include "navigation/workflow/NavigationRules.h"

#include "EngineStates.h"
#include "navigation/workflow/NavigationCommandIds.h"
#include "navigation/workflow/PlaybackKind.h"
#include "shell/CommandIds.h"

#include <gtest/gtest.h>

namespace {

// A planned route comes with both its end points, so the cases built on it also meet the
// conditions that look at start and destination.
EngineState Route(int simulation = 0)
{
    EngineState state;
    state.route = true;
    state.destination = true;
    state.start = true;
    state.simulation = simulation;
    return state;
}

EngineState RouteNavigating()
{
    EngineState state = Route();
    state.routeNavigating = true;
    return state;
}

// Has a destination but no start point, which sets it apart from Route(); route search is expected
// to be disabled for it.
EngineState PositionRoute(bool navigating)
{
    EngineState state;
    state.positionRoute = true;
    state.positionNavigating = navigating;
    state.destination = true;
    return state;
}

// Leaves the destination unset, so the cases show what a route line enables by itself: starting
// navigation, but not one-key navigation.
EngineState RouteLine(int points, bool navigating)
{
    EngineState state;
    state.routeLinePoints = points;
    state.routeLineNavigating = navigating;
    return state;
}

EngineState Points(bool destination, bool start)
{
    EngineState state;
    state.destination = destination;
    state.start = start;
    return state;
}

// QSet has no fixed iteration order, so the ids are sorted first. Equal sets then give equal
// strings, and a failed comparison prints readable ids: {30, 4} becomes "4 30".
QString Describe(const QSet<int>& ids)
{
    QList<int> sorted(ids.begin(), ids.end());
    std::sort(sorted.begin(), sorted.end());
    QStringList parts;
    for (int id : sorted)
        parts << QString::number(id);
    return parts.join(' ');
}

} // namespace

TEST(NavigationRules, MainMenuAndToolbarRules)
{
    // Expected: route search, simulation, start, cancel, one-key, road book.
    struct Case
    {
        const char* name;
        EngineState state;
        bool connected;
        bool expected[6];
    };
    // Neighbouring rows differ in few inputs, so a failure points at one condition. Between
    // simulation states 1 and 2, for example, only the road book changes: it is offered while the
    // drive is paused and not while it runs.
    const Case cases[] = {
        {"nothing, not connected", {}, false, {false, false, false, false, false, false}},
        {"destination only", Points(true, false), true, {false, false, true, false, true, false}},
        {"start and destination",
         Points(true, true),
         true,
         {true, false, true, false, true, false}},
        {"route, idle", Route(0), true, {true, true, true, false, true, true}},
        {"route, simulation paused", Route(1), true, {false, false, true, false, true, true}},
        {"route, simulation running", Route(2), true, {false, false, true, false, true, false}},
        {"route, simulation finished", Route(3), true, {true, true, true, false, true, true}},
        {"route navigating", RouteNavigating(), true, {false, false, false, true, true, false}},
        {"route, not connected", Route(0), false, {true, true, false, false, false, true}},
        {"route and position route",
         [] {
             // Adding a position route to an idle route changes one answer: simulation is no
             // longer offered, although either kind of route alone allows it.
             EngineState s = Route(0);
             s.positionRoute = true;
             return s;
         }(),
         true,
         {true, false, true, false, true, true}},
        {"position route, idle",
         PositionRoute(false),
         true,
         {false, true, true, false, true, false}},
        {"position route navigating",
         PositionRoute(true),
         true,
         {false, false, false, true, true, false}},
        {"route line of one point, no destination",
         RouteLine(1, false),
         true,
         {false, false, true, false, false, false}},
        {"route line navigating",
         RouteLine(3, true),
         true,
         {false, false, false, true, false, false}},
    };
    // The order must match the columns of `expected`, since both are read with the same index.
    const int commands[6] = {cmd::RouteSearch,      cmd::SimulatedNavigation, cmd::StartNavigation,
                             cmd::CancelNavigation, cmd::OneKeyNavigation,    cmd::RoadBook};
    for (const Case& c : cases) {
        // A new engine for each case keeps scripted results from carrying over.
        RecordingKeldaMap engine;
        Script(engine, c.state);
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(IsNavigationCommandEnabled(commands[i], engine, c.connected), c.expected[i])
                << c.name << ": command " << commands[i];
        }
    }
}

TEST(NavigationRules, ViewMenuRules)
{
    using namespace cmd;
    struct Case
    {
        const char* name;
        EngineState state;
        bool connected;
        // Lists what must be greyed out, the reverse of the `expected` flags in the test above.
        // Whole sets are compared, so a command disabled by mistake fails as well as one left
        // enabled.
        QSet<int> disabled;
    };
    // In these cases SavePath is offered only for a route whose simulation is idle or finished,
    // and one-key navigation is disabled only without a connection. An idle position route has its
    // simulation disabled here, while the main menu rules above allow it.
    const Case cases[] = {
        {"nothing, not connected",
         {},
         false,
         {StartNavigation, CancelNavigation, OneKeyNavigation, SavePath, SimulatedNavigation,
          RouteSearch}},
        {"connected, nothing: one-key stays offered",
         {},
         true,
         {StartNavigation, CancelNavigation, SavePath, SimulatedNavigation, RouteSearch}},
        {"start and destination",
         Points(true, true),
         true,
         {CancelNavigation, SavePath, SimulatedNavigation}},
        {"route, idle", Route(0), true, {CancelNavigation}},
        {"route, simulation finished", Route(3), true, {CancelNavigation}},
        {"route, simulation paused",
         Route(1),
         true,
         {CancelNavigation, SimulatedNavigation, RouteSearch, SavePath}},
        {"route, simulation running, not connected",
         Route(2),
         false,
         {StartNavigation, CancelNavigation, OneKeyNavigation, SimulatedNavigation, RouteSearch,
          SavePath}},
        {"route navigating",
         RouteNavigating(),
         true,
         {StartNavigation, SimulatedNavigation, SavePath, RouteSearch}},
        {"position route, idle: no simulation",
         PositionRoute(false),
         true,
         {SavePath, SimulatedNavigation, RouteSearch, CancelNavigation}},
        {"position route navigating",
         PositionRoute(true),
         true,
         {SavePath, SimulatedNavigation, RouteSearch, StartNavigation}},
        {"route line only: ignored",
         RouteLine(3, false),
         true,
         {SavePath, SimulatedNavigation, StartNavigation, CancelNavigation, RouteSearch}},
    };
    for (const Case& c : cases) {
        RecordingKeldaMap engine;
        Script(engine, c.state);
        EXPECT_EQ(Describe(ViewMenuDisabledCommands(engine, c.connected)), Describe(c.disabled))
            << c.name;
    }
}

// Pins the difference between the two rule functions on one state: a route line of two points with
// no route and no destination.
TEST(NavigationRules, ToolbarStartIsOfferedForARouteLineWhileTheViewMenuIsNot)
{
    RecordingKeldaMap engine;
    Script(engine, RouteLine(2, false));
    EXPECT_TRUE(IsNavigationCommandEnabled(cmd::StartNavigation, engine, true));
    EXPECT_TRUE(ViewMenuDisabledCommands(engine, true).contains(cmd::StartNavigation));
}

// The playback kind selects which of the two states counts; the other must have no effect. The
// buttons are queried with no connection, so they must not depend on the receiver.
TEST(NavigationRules, PlaybackButtonsFollowThePlaybackKind)
{
    struct Case
    {
        std::int16_t kind;
        int simulation;
        int replay;
        bool play;
        bool pauseAndStop;
    };
    // In the second row the replay state 2 would enable pause and stop, but the kind is
    // simulation, whose state 0 offers play. State 0 differs between the kinds: it offers play for
    // a simulation and nothing for a track replay.
    const Case cases[] = {
        {playback::kNothing, 1, 1, false, false},
        {playback::kSimulation, 0, 2, true, false},
        {playback::kSimulation, 1, 0, true, false},
        {playback::kSimulation, 2, 0, false, true},
        {playback::kSimulation, 3, 0, true, false},
        {playback::kTrackReplay, 2, 1, true, false},
        {playback::kTrackReplay, 0, 1, true, false},
        {playback::kTrackReplay, 0, 3, true, false},
        {playback::kTrackReplay, 0, 2, false, true},
        {playback::kTrackReplay, 0, 0, false, false},
        {playback::kTrackOverview, 2, 2, false, false},
    };
    for (const Case& c : cases) {
        RecordingKeldaMap engine;
        EngineState state;
        state.simulation = c.simulation;
        state.trackReplay = c.replay;
        Script(engine, state);
        playbackKind = c.kind;
        const auto where = testing::Message()
                           << "kind " << c.kind << " S " << c.simulation << " R " << c.replay;
        EXPECT_EQ(IsNavigationCommandEnabled(cmd::PlaybackPlay, engine, false), c.play) << where;
        EXPECT_EQ(IsNavigationCommandEnabled(cmd::PlaybackPause, engine, false), c.pauseAndStop)
            << where;
        EXPECT_EQ(IsNavigationCommandEnabled(cmd::PlaybackStop, engine, false), c.pauseAndStop)
            << where;
    }
    // The variable is global, so it is put back for the tests that run after this one.
    playbackKind = playback::kNothing;
}
