#pragma once

// Small hand-made road networks for the navigation tests, laid out in metres east and north of
// a point in Beijing.

#include "keldamap/navigation/Guidance.h"
#include "keldamap/navigation/RoadNetwork.h"
#include "keldamap/navigation/Route.h"
#include "keldamap/navigation/RouteAssembler.h"
#include "sheet/SheetBuilder.h"

#include <vector>

namespace kelda::testing {

constexpr double kBaseLon = 116.40;
constexpr double kBaseLat = 39.90;

GeoPoint At(double eastM, double northM);
double LonAt(double eastM);
double LatAt(double northM);
// East and north metres of a point.
double EastOf(GeoPoint p);
double NorthOf(GeoPoint p);

// A builder for sheet 1 of region 1 around the base point.
SheetBuilder Sheet();
RoadNetwork NetworkOf(const SheetBuilder& builder);

// Plans from the first point through the others (each snapped within 500 m); false when a point
// has no road near or a leg cannot be driven.
bool Plan(const RoadNetwork& network, const std::vector<GeoPoint>& stops,
          RoutePreference preference, Route& out);

GuidanceFix FixAt(double eastM, double northM, double course, double speedKmh);

// Points every `stepM` along the route, with its course, as a vehicle would report them.
std::vector<GuidanceFix> DriveAlong(const Route& route, double stepM, double speedKmh,
                                    double fromM = 0);

} // namespace kelda::testing
