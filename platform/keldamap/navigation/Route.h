#pragma once

// A planned route as guidance and drawing use it: one polyline from the start through the via
// points to the destination, the roads it follows (spans of the polyline), its stops and its
// manoeuvres. A route holds everything it needs, so it can be stored and restored without the
// road network it was planned on.

#include "keldamap/navigation/RoadNetwork.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kelda {

// Road-book turn codes.
enum TurnCode : int
{
    kTurnStraight = 0,
    kTurnLeft = 1,
    kTurnRight = 2,
    kTurnSlightLeft = 3,
    kTurnSlightRight = 4,
    kTurnUTurnLeft = 5,
    kTurnUTurnRight = 6,
    kTurnEnterMainRoad = 7,
    kTurnEnterSideRoad = 8,
    kTurnOffTrackLeft = 11,
    kTurnOffTrackRight = 12,
    kTurnEnterTunnel = 13,
    kTurnLeaveTunnel = 14,
    kTurnViaPoint = 15,
    kTurnDestination = 16,
    kTurnOffTrack = 17,
    kTurnTurnRound = 18,
};

struct RouteStop
{
    enum Kind : std::uint8_t
    {
        Start = 0,
        Via = 1,
        End = 2,
    };
    Kind kind = Start;
    GeoPoint requested;           // where the user put it
    std::string label;            // as given with the point
    std::uint32_t pointIndex = 0; // where the route passes it
};

// A stretch of the polyline on one road, from point firstPoint to point lastPoint.
struct RouteSpan
{
    std::uint32_t firstPoint = 0;
    std::uint32_t lastPoint = 0;
    std::uint32_t name = kNoString; // index into Route::names
    FeatureClass roadClass = FeatureClass::Residential;
    std::uint8_t flags = 0;
    std::uint16_t speedKmh = 0;
    double timeS = 0;
};

struct Maneuver
{
    std::uint32_t pointIndex = 0;
    int turnCode = kTurnStraight;
    std::uint32_t name = kNoString; // the road entered, or the stop's label for 15 and 16
    std::int32_t stop = -1;         // index into stops for 15 and 16
};

struct Route
{
    RoutePreference preference = RoutePreference::Distance;
    std::vector<GeoPoint> points;
    std::vector<double> along; // metres from the start to each point
    std::vector<RouteSpan> spans;
    std::vector<RouteStop> stops; // the start, the via points in order, the destination
    std::vector<Maneuver> maneuvers;
    std::vector<std::string> names;

    bool empty() const { return points.size() < 2; }
    double lengthM() const { return along.empty() ? 0 : along.back(); }
    double timeS() const;
    const std::string& name(std::uint32_t index) const;
    std::uint32_t addName(const std::string& text);
    // Fills `along` from the points.
    void measure();

    // Index of the segment (points i, i + 1) that holds the distance.
    std::uint32_t segmentAt(double alongM) const;
    std::size_t spanAt(double alongM) const;
    GeoPoint pointAt(double alongM, double* bearing = nullptr) const;
    double alongOf(const Maneuver& m) const { return along[m.pointIndex]; }
    double alongOf(const RouteStop& s) const { return along[s.pointIndex]; }
};

} // namespace kelda
