#pragma once

#include "keldamap/sheet/SheetModel.h"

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

} // namespace kelda
