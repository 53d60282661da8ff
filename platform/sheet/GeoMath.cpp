#include "sheet/GeoMath.h"

#include <algorithm>
#include <cmath>

namespace kelda {

double DistanceMetres(double lon1, double lat1, double lon2, double lat2)
{
    constexpr double kRad = 3.14159265358979323846 / 180.0;
    const double dLat = (lat2 - lat1) * kRad;
    const double dLon = (lon2 - lon1) * kRad;
    const double s =
        std::sin(dLat / 2) * std::sin(dLat / 2) +
        std::cos(lat1 * kRad) * std::cos(lat2 * kRad) * std::sin(dLon / 2) * std::sin(dLon / 2);
    return 2 * kEarthMeanRadiusMetres * std::asin(std::min(1.0, std::sqrt(s)));
}

} // namespace kelda
