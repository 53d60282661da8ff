#pragma once

// Turns the legs the router found into a Route: the polyline, the roads along it and the
// manoeuvres at its junctions, stops and tunnel portals.

#include "keldamap/navigation/Route.h"
#include "keldamap/navigation/Router.h"

#include <string>
#include <vector>

namespace kelda {

struct PlannedStop
{
    RouteStop::Kind kind = RouteStop::Start;
    GeoPoint requested;
    std::string label;
    RoadPosition position;
};

// legs[i] runs from stops[i] to stops[i + 1].
Route AssembleRoute(const RoadNetwork& network, const std::vector<PlannedStop>& stops,
                    const std::vector<RouteLeg>& legs, RoutePreference preference);

// Appends the points of an edge between two offsets, in the direction of travel.
void AppendEdgeGeometry(const RoadNetwork& network, std::uint32_t edge, double fromM, double toM,
                        std::vector<GeoPoint>& out);

} // namespace kelda
