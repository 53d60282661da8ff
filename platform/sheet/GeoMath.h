#pragma once

#include "sheet/SheetModel.h"

#include <cmath>
#include <cstddef>

namespace kelda {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRadiansPerDegree = kPi / 180.0;
constexpr double kEarthMeanRadiusMetres = 6371008.8;
// Along a meridian of the mean sphere.
constexpr double kMetresPerDegree = kEarthMeanRadiusMetres * kPi / 180.0;

// Great-circle distance on the mean sphere; good to about 0.5 % for the map's purposes
// (measuring, edge lengths, tolerances).
double DistanceMetres(double lon1, double lat1, double lon2, double lat2);
inline double DistanceMetres(GeoPoint a, GeoPoint b)
{
    return DistanceMetres(UnitsToDegrees(a.lon), UnitsToDegrees(a.lat), UnitsToDegrees(b.lon),
                          UnitsToDegrees(b.lat));
}

// A position in degrees that lies on the globe: finite, |lon| <= 180 and |lat| <= 90.
inline bool ValidLonLat(double lon, double lat)
{
    return std::isfinite(lon) && std::isfinite(lat) && std::fabs(lon) <= 180 &&
           std::fabs(lat) <= 90;
}
// A position the map shows: valid, and within the latitudes its projection draws.
inline bool ValidMapLonLat(double lon, double lat)
{
    return ValidLonLat(lon, lat) && std::fabs(lat) <= 85;
}

// The ring test reads coordinates through PlaneX and PlaneY; another point type joins in with
// its own overloads beside it (found by argument-dependent lookup).
inline double PlaneX(GeoPoint p)
{
    return p.lon;
}
inline double PlaneY(GeoPoint p)
{
    return p.lat;
}

// Even-odd rule for one ring: true when a ray from `p` eastwards crosses the ring's edges an odd
// number of times. Over several rings (holes, islands) the results combine with exclusive or,
// as the areas are filled.
template <class Point> bool OddRingCrossings(const Point* ring, std::size_t count, Point p)
{
    const double px = PlaneX(p), py = PlaneY(p);
    bool odd = false;
    for (std::size_t i = 0, j = count - 1; i < count; j = i++) {
        const double ax = PlaneX(ring[i]), ay = PlaneY(ring[i]);
        const double bx = PlaneX(ring[j]), by = PlaneY(ring[j]);
        if ((ay > py) != (by > py)) {
            const double x = ax + (py - ay) * (bx - ax) / (by - ay);
            if (px < x)
                odd = !odd;
        }
    }
    return odd;
}

// The sides of a rectangle that cut a segment's start and end: 0 west (minX), 1 east (maxX),
// 2 south (minY), 3 north (maxY); -1 where that end of the segment is kept as it is.
struct ClipSides
{
    int enter = -1;
    int leave = -1;
};

// Liang-Barsky: cuts the segment a-b to the rectangle [minX, maxX] x [minY, maxY]; t0 and t1
// say where the piece kept starts and ends along a-b (0 and 1 when that end is inside), `sides`
// which sides cut it. False when nothing of the segment is inside.
bool ClipSegment(double ax, double ay, double bx, double by, double minX, double minY, double maxX,
                 double maxY, double& t0, double& t1, ClipSides* sides = nullptr);

} // namespace kelda
