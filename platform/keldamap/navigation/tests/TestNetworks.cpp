/*
 * Builds small road networks from positions in metres, plans routes over them and makes the
 * position fixes a vehicle would send along the way. A test fills the builder from Sheet(), turns
 * it into a network with NetworkOf() and gets a Route from Plan(), which DriveAlong() can then
 * sample.
 */
#include "TestNetworks.h"

#include "keldamap/navigation/Router.h"
#include "sheet/GeoMath.h"

#include <cmath>

namespace kelda::testing {

double LonAt(double eastM)
{
    // A degree of longitude shrinks with the cosine of the latitude. The base latitude is used for
    // every point, so EastOf() can undo this without knowing how far north the point lies.
    return kBaseLon + eastM / (kMetresPerDegree * std::cos(kBaseLat * kPi / 180));
}

double LatAt(double northM)
{
    return kBaseLat + northM / kMetresPerDegree;
}

GeoPoint At(double eastM, double northM)
{
    return GeoPointFromDegrees(LonAt(eastM), LatAt(northM));
}

double EastOf(GeoPoint p)
{
    return (UnitsToDegrees(p.lon) - kBaseLon) * kMetresPerDegree * std::cos(kBaseLat * kPi / 180);
}

double NorthOf(GeoPoint p)
{
    return (UnitsToDegrees(p.lat) - kBaseLat) * kMetresPerDegree;
}

SheetBuilder Sheet()
{
    return SheetBuilder(1, 1);
}

RoadNetwork NetworkOf(const SheetBuilder& builder)
{
    RoadNetwork network;
    network.build({std::make_shared<const RoadGraphSheet>(builder.build().roads)});
    return network;
}

// `out` is assigned after every stop has snapped and every leg is routed, so a failed plan leaves
// it as it was.
bool Plan(const RoadNetwork& network, const std::vector<GeoPoint>& stops,
          RoutePreference preference, Route& out)
{
    std::vector<PlannedStop> planned;
    for (std::size_t i = 0; i < stops.size(); ++i) {
        PlannedStop s;
        s.kind = i == 0                  ? RouteStop::Start
                 : i + 1 == stops.size() ? RouteStop::End
                                         : RouteStop::Via;
        s.requested = stops[i];
        s.label = i == 0 ? "起点" : i + 1 == stops.size() ? "终点" : "途经点";
        s.position = network.snap(stops[i], 500);
        if (!s.position.valid())
            return false;
        planned.push_back(s);
    }
    Router router(network);
    // Needs at least one stop, as the unsigned size() - 1 would wrap on an empty list; three stops
    // give two legs.
    std::vector<RouteLeg> legs(planned.size() - 1);
    for (std::size_t i = 0; i + 1 < planned.size(); ++i)
        if (!router.route(planned[i].position, planned[i + 1].position, preference, legs[i]))
            return false;
    out = AssembleRoute(network, planned, legs, preference);
    return true;
}

GuidanceFix FixAt(double eastM, double northM, double course, double speedKmh)
{
    GuidanceFix f;
    f.lon = LonAt(eastM);
    f.lat = LatAt(northM);
    f.courseDeg = course;
    f.speedKmh = speedKmh;
    return f;
}

std::vector<GuidanceFix> DriveAlong(const Route& route, double stepM, double speedKmh, double fromM)
{
    std::vector<GuidanceFix> fixes;
    // `stepM` must be above zero or the loop would not end. The last point is clamped to the
    // route's end: 1000 m in steps of 300 gives 0, 300, 600, 900 and 1000.
    for (double s = fromM;; s += stepM) {
        const double at = std::min(s, route.lengthM());
        double bearing = 0;
        const GeoPoint p = route.pointAt(at, &bearing);
        GuidanceFix f;
        f.lon = UnitsToDegrees(p.lon);
        f.lat = UnitsToDegrees(p.lat);
        f.courseDeg = bearing;
        f.speedKmh = speedKmh;
        // Seconds for one full step: 10 m at 36 km/h is 10 / 10 = 1 s, so the speed must not be
        // zero.
        f.elapsedS = stepM / (speedKmh / 3.6);
        fixes.push_back(f);
        if (at >= route.lengthM())
            break;
    }
    return fixes;
}

} // namespace kelda::testing
