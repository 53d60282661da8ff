// Polar distance and azimuth in an oblique spherical system, and back.
#include "projection/Projection.h"

#include <algorithm>
#include <cmath>

void CKD_Projection::GetSphericalBasedGeographic(double poleLongitude, double poleLatitude,
                                                 double longitude, double latitude,
                                                 double& polarDistance, double& azimuth) const
{
    const double deltaLongitude = ParseRadianBasedDegree(longitude - poleLongitude);
    const double deltaLatitude = ParseRadianBasedDegree(latitude - poleLatitude);
    const double phi0 = ParseRadianBasedDegree(poleLatitude);
    const double phi = ParseRadianBasedDegree(latitude);

    // Components of the point's direction in the pole's frame: east, north, up.
    const double east = std::sin(deltaLongitude) * std::cos(phi);
    const double d =
        std::cos(phi0) * std::sin(phi) - std::cos(deltaLongitude) * std::sin(phi0) * std::cos(phi);
    const double up =
        std::sin(phi0) * std::sin(phi) + std::cos(deltaLongitude) * std::cos(phi) * std::cos(phi0);
    // z = arccos(up), taken from its sine and cosine: arccos alone loses up
    // to 1.5e-8 rad next to the pole and its antipode, and rounding can push
    // its argument past ±1.
    polarDistance = ParseDegreeBasedRadian(std::atan2(std::sqrt(east * east + d * d), up));
    const double alpha0 = ParseDegreeBasedRadian(std::atan(east / d));

    double alpha;
    if (deltaLongitude == 0.0) {
        alpha = deltaLatitude >= 0.0 ? 0.0 : 180.0;
    } else if (deltaLongitude > 0.0) {
        alpha = d > 0.0 ? alpha0 : (d == 0.0 ? 90.0 : alpha0 + 180.0);
    } else {
        alpha = d < 0.0 ? alpha0 + 180.0 : (d == 0.0 ? 270.0 : alpha0 + 360.0);
    }
    // The placement follows the sign of Δλ, not of sin Δλ: a point more than
    // 180° of longitude away, or rounding next to 360, lands one turn off.
    if (alpha >= 360.0) {
        alpha -= 360.0;
    } else if (alpha < 0.0) {
        alpha += 360.0;
    }
    azimuth = alpha;
}

void CKD_Projection::GetGeographicBasedSpherical(double poleLongitude, double poleLatitude,
                                                 double polarDistance, double azimuth,
                                                 double& longitude, double& latitude) const
{
    // The pole itself: every azimuth names it, and the placement below would
    // send it to the opposite meridian.
    if (polarDistance == 0.0) {
        longitude = poleLongitude;
        latitude = poleLatitude;
        return;
    }
    const double phi0 = ParseRadianBasedDegree(poleLatitude);
    const double z = ParseRadianBasedDegree(polarDistance);
    const double alpha = ParseRadianBasedDegree(azimuth);

    const double sine =
        std::sin(phi0) * std::cos(z) + std::cos(alpha) * std::cos(phi0) * std::sin(z);
    latitude = ParseDegreeBasedRadian(std::asin(std::clamp(sine, -1.0, 1.0)));

    const double denominator =
        std::cos(z) * std::cos(phi0) - std::cos(alpha) * std::sin(phi0) * std::sin(z);
    const double d = ParseDegreeBasedRadian(std::atan(std::sin(alpha) * std::sin(z) / denominator));

    constexpr double kMeridianTolerance = 3e-7;
    if (std::fabs(azimuth) < kMeridianTolerance ||
        std::fabs(azimuth - 180.0) < kMeridianTolerance) {
        // Along the pole's meridian; past the geographic pole the point lies
        // on the opposite meridian.
        longitude = denominator < 0.0 ? poleLongitude + 180.0 : poleLongitude;
    } else if (azimuth > 0.0 && azimuth < 180.0 && d <= 0.0) {
        longitude = poleLongitude + d + 180.0;
    } else if (azimuth > 180.0 && azimuth < 360.0 && d >= 0.0) {
        longitude = poleLongitude + d - 180.0;
    } else {
        longitude = poleLongitude + d;
    }
}
