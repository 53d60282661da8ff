#pragma once

#include "sheet/SheetModel.h"

#include <cstddef>

namespace kelda {

constexpr double kEarthMeanRadiusMetres = 6371008.8;

// Great-circle distance on the mean sphere; good to about 0.5 % for the map's purposes
// (measuring, edge lengths, tolerances).
double DistanceMetres(double lon1, double lat1, double lon2, double lat2);
inline double DistanceMetres(GeoPoint a, GeoPoint b)
{
    return DistanceMetres(UnitsToDegrees(a.lon), UnitsToDegrees(a.lat), UnitsToDegrees(b.lon),
                          UnitsToDegrees(b.lat));
}

// Even-odd rule for one ring: true when a ray from `p` eastwards crosses the ring's edges an odd
// number of times. Over several rings (holes, islands) the results combine with exclusive or,
// as the areas are filled.
inline bool OddRingCrossings(const GeoPoint* ring, std::size_t count, GeoPoint p)
{
    bool odd = false;
    for (std::size_t i = 0, j = count - 1; i < count; j = i++) {
        const GeoPoint a = ring[i], b = ring[j];
        if ((a.lat > p.lat) != (b.lat > p.lat)) {
            const double x =
                a.lon + (double(p.lat) - a.lat) * (double(b.lon) - a.lon) / (double(b.lat) - a.lat);
            if (p.lon < x)
                odd = !odd;
        }
    }
    return odd;
}

} // namespace kelda
