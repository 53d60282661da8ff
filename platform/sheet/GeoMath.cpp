/*
 * Measures haversine distances and clips segments to rectangles, both in plain doubles.
 */
#include "sheet/GeoMath.h"

#include <algorithm>

namespace kelda {

double DistanceMetres(double lon1, double lat1, double lon2, double lat2)
{
    const double dLat = (lat2 - lat1) * kRadiansPerDegree;
    const double dLon = (lon2 - lon1) * kRadiansPerDegree;
    const double s = std::sin(dLat / 2) * std::sin(dLat / 2) +
                     std::cos(lat1 * kRadiansPerDegree) * std::cos(lat2 * kRadiansPerDegree) *
                         std::sin(dLon / 2) * std::sin(dLon / 2);
    // Rounding can lift the root just above 1 for opposite points, where asin would give NaN.
    return 2 * kEarthMeanRadiusMetres * std::asin(std::min(1.0, std::sqrt(s)));
}

bool ClipSegment(double ax, double ay, double bx, double by, double minX, double minY, double maxX,
                 double maxY, double& t0, double& t1, ClipSides* sides)
{
    t0 = 0;
    t1 = 1;
    ClipSides cut;
    const double dx = bx - ax, dy = by - ay;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {ax - minX, maxX - ax, ay - minY, maxY - ay};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        // Negative p enters the side's half-plane, positive p leaves it. From x = -10 to 10 with
        // minX = 0, t is -10 / -20 = 0.5, so t0 becomes 0.5 and enter 0.
        const double t = q[i] / p[i];
        if (p[i] < 0 && t > t0)
            t0 = t, cut.enter = i;
        else if (p[i] > 0 && t < t1)
            t1 = t, cut.leave = i;
        if (t0 > t1)
            return false;
    }
    if (sides)
        *sides = cut;
    return true;
}

} // namespace kelda
