/*
 * Turns a plain description of routes, points and playback into scripted getter results on a
 * recording engine. A default EngineState means that nothing is planned or running.
 */
#pragma once

#include "engine/testing/RecordingKeldaMap.h"

// The navigation state a test gives the recording engine.
struct EngineState
{
    bool route = false;
    bool routeNavigating = false;
    bool positionRoute = false;
    bool positionNavigating = false;
    int routeLinePoints = 0;
    bool routeLineNavigating = false;
    bool destination = false;
    bool start = false;
    // The rule tests name these values: 0 idle, 1 paused, 2 running, 3 finished.
    int simulation = 0;  // S
    int trackReplay = 0; // R
};

// Writes a result for every field, false and zero included, so an engine reused for another case
// keeps nothing from the previous state.
inline void Script(RecordingKeldaMap& engine, const EngineState& state)
{
    engine.SetResult("HasRoute", state.route);
    engine.SetResult("IsRouteNavigating", state.routeNavigating);
    engine.SetResult("HasPositionRoute", state.positionRoute);
    engine.SetResult("IsPositionRouteNavigating", state.positionNavigating);
    engine.SetResult("GetRouteLinePointCount", state.routeLinePoints);
    engine.SetResult("IsRouteLineNavigating", state.routeLineNavigating);
    engine.SetResult("HasDestination", state.destination);
    engine.SetResult("HasStartPoint", state.start);
    engine.SetResult("GetSimulationState", state.simulation);
    engine.SetResult("GetTrackReplayState", state.trackReplay);
}
