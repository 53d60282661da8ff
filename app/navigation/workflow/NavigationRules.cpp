/*
 * Decides which navigation and playback commands are available, purely by querying the engine's
 * state and the GPS connection. One entry point answers for a single command and hands each id to
 * a small predicate; the other collects everything the View menu must disable in one pass. Nothing
 * is cached or changed here, so an answer holds only for the moment it is asked. The playback
 * rules also depend on the global playbackKind, which says whose state the buttons follow.
 */
#include "navigation/workflow/NavigationRules.h"

#include "interface/KeldaMap.h"
#include "navigation/workflow/NavigationCommandIds.h"
#include "navigation/workflow/PlaybackKind.h"
#include "shell/CommandIds.h"

namespace {

// Idle and active are tested separately, so a state outside the four named ones counts as neither.
bool SimulationIdle(int state)
{
    return state == PlaybackState::None || state == PlaybackState::Finished;
}

bool SimulationActive(int state)
{
    return state == PlaybackState::Paused || state == PlaybackState::Running;
}

// Two situations allow a search: a route exists and is neither navigated nor being simulated, so
// it can be planned again; or there is no route of either kind yet, but both a start point and a
// destination are set.
bool RouteSearchEnabled(const CKeldaMap& engine)
{
    if (engine.HasRoute() && !engine.IsRouteNavigating() &&
        !SimulationActive(engine.GetSimulationState()))
        return true;
    return !engine.HasRoute() && !engine.HasPositionRoute() && engine.HasDestination() &&
           engine.HasStartPoint();
}

// Exactly one of the two route kinds must exist, and it must not be under navigation. With both or
// with neither the answer is false.
bool SimulationEnabled(const CKeldaMap& engine)
{
    if (!SimulationIdle(engine.GetSimulationState()))
        return false;
    const bool route = engine.HasRoute();
    const bool positionRoute = engine.HasPositionRoute();
    if (route && !positionRoute && !engine.IsRouteNavigating())
        return true;
    return !route && positionRoute && !engine.IsPositionRouteNavigating();
}

// The first kind of navigation that exists decides: planned route, position
// route, route line. `running` tells whether it is being navigated; false when
// none exists.
bool FirstNavigationKind(const CKeldaMap& engine, bool& running)
{
    if (engine.HasRoute()) {
        running = engine.IsRouteNavigating();
        return true;
    }
    if (engine.HasPositionRoute()) {
        running = engine.IsPositionRouteNavigating();
        return true;
    }
    if (engine.GetRouteLinePointCount() > 0) {
        running = engine.IsRouteLineNavigating();
        return true;
    }
    running = false;
    return false;
}

// An existing kind of navigation decides alone: if the planned route is running, the answer is
// false even when a position route is waiting. A destination matters only when no kind exists,
// because navigation can then start from the current position.
bool StartNavigationEnabled(const CKeldaMap& engine, bool connected)
{
    if (!connected)
        return false;
    bool running = false;
    if (FirstNavigationKind(engine, running))
        return !running;
    return engine.HasDestination();
}

bool CancelNavigationEnabled(const CKeldaMap& engine, bool connected)
{
    if (!connected)
        return false;
    bool running = false;
    return FirstNavigationKind(engine, running) && running;
}

// A simulation can be played from every state but running, so also before its first start. A
// replay must be paused or finished, so its play button stays off when none has been started.
bool PlayEnabled(const CKeldaMap& engine)
{
    switch (playbackKind) {
    case playback::kSimulation:
        return engine.GetSimulationState() != PlaybackState::Running;
    case playback::kTrackReplay: {
        const int replay = engine.GetTrackReplayState();
        return replay == PlaybackState::Paused || replay == PlaybackState::Finished;
    }
    default:
        return false;
    }
}

// Pause and stop share this rule, so a paused playback offers neither of them; only play is left.
bool PauseOrStopEnabled(const CKeldaMap& engine)
{
    switch (playbackKind) {
    case playback::kSimulation:
        return engine.GetSimulationState() == PlaybackState::Running;
    case playback::kTrackReplay:
        return engine.GetTrackReplayState() == PlaybackState::Running;
    default:
        return false;
    }
}

} // namespace

bool IsNavigationCommandEnabled(int command, const CKeldaMap& engine, bool connected)
{
    switch (command) {
    case cmd::RouteSearch:
        return RouteSearchEnabled(engine);
    case cmd::SimulatedNavigation:
        return SimulationEnabled(engine);
    case cmd::StartNavigation:
        return StartNavigationEnabled(engine, connected);
    case cmd::CancelNavigation:
        return CancelNavigationEnabled(engine, connected);
    // Needs just the connection and a destination; existing routes and running navigation are not
    // considered.
    case cmd::OneKeyNavigation:
        return connected && engine.HasDestination();
    case cmd::RoadBook:
        return engine.HasRoute() && !engine.IsRouteNavigating() &&
               engine.GetSimulationState() != PlaybackState::Running;
    case cmd::PlaybackPlay:
        return PlayEnabled(engine);
    case cmd::PlaybackPause:
    case cmd::PlaybackStop:
        return PauseOrStopEnabled(engine);
    default:
        return true;
    }
}

QSet<int> ViewMenuDisabledCommands(const CKeldaMap& engine, bool connected)
{
    QSet<int> disabled;
    // These go in first and stay in whatever follows, since the code below only adds to the set.
    if (!connected)
        disabled << cmd::StartNavigation << cmd::CancelNavigation << cmd::OneKeyNavigation;

    // A planned route settles the menu alone, and the early return skips the checks of position
    // route, destination and start point.
    if (engine.HasRoute()) {
        if (engine.IsRouteNavigating()) {
            disabled << cmd::StartNavigation << cmd::SimulatedNavigation << cmd::SavePath
                     << cmd::RouteSearch;
        } else {
            disabled << cmd::CancelNavigation;
            const int simulation = engine.GetSimulationState();
            // A paused or running simulation is both not idle and active, so it disables
            // simulation, route search and saving together. A finished one disables none of the
            // three.
            if (!SimulationIdle(simulation))
                disabled << cmd::SimulatedNavigation;
            if (SimulationActive(simulation))
                disabled << cmd::RouteSearch << cmd::SavePath;
        }
        return disabled;
    }

    // Without a planned route there is nothing to save or simulate, even when a position route
    // exists.
    disabled << cmd::SavePath << cmd::SimulatedNavigation;
    const bool destination = engine.HasDestination();
    if (engine.HasPositionRoute()) {
        disabled << cmd::RouteSearch;
        // Start and cancel exclude each other: a position route under navigation leaves cancel, a
        // waiting one leaves start.
        disabled << (engine.IsPositionRouteNavigating() ? cmd::StartNavigation
                                                        : cmd::CancelNavigation);
    } else {
        if (!destination)
            disabled << cmd::StartNavigation;
        disabled << cmd::CancelNavigation;
    }
    // With a destination but no start point, no route and a connection, start navigation and
    // one-key navigation stay available, while route search joins saving, simulation and cancel in
    // the set. Adding an id twice does no harm in a set.
    if (!(destination && engine.HasStartPoint()))
        disabled << cmd::RouteSearch;
    return disabled;
}
