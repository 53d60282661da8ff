/*
 * Checks the change between geographic coordinates and polar distance and azimuth about a chosen
 * pole, in both directions. The forward call gives the distance z and the azimuth α, clockwise
 * from north, in degrees; the inverse takes them back to longitude and latitude. Expected values
 * come from fixed cases or from separate great-circle formulas, never from the inverse alone. The
 * remaining tests cover places where plain formulas lose their footing: the pole itself, its
 * meridian, the geographic poles and the antimeridian.
 */
#include "projection/Projection.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kRadian = kPi / 180.0;

// Longitudes compared on the circle.
double longitudeGap(double a, double b)
{
    // remainder brings the difference into −180 to 180. For 179.5 and −179.5 the raw difference of
    // 359 becomes −1, so the gap is 1.
    return std::fabs(std::remainder(a - b, 360.0));
}

struct AzimuthCase
{
    const char* name;
    double poleLongitude, poleLatitude, longitude, latitude;
    double azimuth;
};

TEST(ProjectionObliqueSpherical, AzimuthPlacement)
{
    // The last row runs over the geographic pole: from 60° up to 90° and down to 80° on the
    // opposite meridian, 116 − 180 = −64. The path leaves due north, so the azimuth is 0 although
    // the longitudes are 180° apart.
    const AzimuthCase cases[] = {
        {"north on the pole's meridian", 116.0, 40.0, 116.0, 50.0, 0.0},
        {"the pole itself", 116.0, 40.0, 116.0, 40.0, 0.0},
        {"south on the pole's meridian", 116.0, 40.0, 116.0, 20.0, 180.0},
        {"due east on the equator (d = 0)", 0.0, 0.0, 10.0, 0.0, 90.0},
        {"due west on the equator (d = 0)", 0.0, 0.0, -10.0, 0.0, 270.0},
        {"beyond the geographic pole", 116.0, 60.0, -64.0, 80.0, 0.0},
    };
    const CKD_Projection projection;
    for (const AzimuthCase& c : cases) {
        SCOPED_TRACE(c.name);
        double z = -1.0;
        double alpha = -1.0;
        projection.GetSphericalBasedGeographic(c.poleLongitude, c.poleLatitude, c.longitude,
                                               c.latitude, z, alpha);
        EXPECT_NEAR(alpha, c.azimuth, 1e-9);
        EXPECT_GE(alpha, 0.0);
        // The range is half open: due north must come out as 0 and not as 360.
        EXPECT_LT(alpha, 360.0);
    }
}

// Every direction, also across the antimeridian, against the azimuth and
// distance taken independently with atan2 and the haversine.
TEST(ProjectionObliqueSpherical, AzimuthAndDistanceInEveryDirection)
{
    const CKD_Projection projection;
    for (const double poleLatitude : {-35.0, 0.0, 39.9}) {
        for (const double poleLongitude : {116.4, 179.0}) {
            // Twelve bearings from 5° to 335°, three in each quadrant and none on an axis, so a
            // wrong quadrant can't hide behind a zero sine or cosine.
            for (double bearing = 5.0; bearing < 360.0; bearing += 30.0) {
                // A point 12° away on the great circle leaving with this bearing.
                const double phi0 = poleLatitude * kRadian;
                const double z = 12.0 * kRadian;
                const double t = bearing * kRadian;
                const double phi = std::asin(std::sin(phi0) * std::cos(z) +
                                             std::cos(phi0) * std::sin(z) * std::cos(t));
                const double dLambda = std::atan2(std::sin(t) * std::sin(z) * std::cos(phi0),
                                                  std::cos(z) - std::sin(phi0) * std::sin(phi));
                // For the pole at 179° some points pass the antimeridian: 191 becomes −169. The
                // method then sees a raw longitude difference of −348 instead of 12 and has to
                // treat both alike.
                const double longitude = std::remainder(poleLongitude + dLambda / kRadian, 360.0);
                const double latitude = phi / kRadian;
                SCOPED_TRACE(testing::Message() << poleLongitude << ' ' << poleLatitude << " → "
                                                << longitude << ' ' << latitude);

                double polarDistance = 0.0;
                double alpha = 0.0;
                projection.GetSphericalBasedGeographic(poleLongitude, poleLatitude, longitude,
                                                       latitude, polarDistance, alpha);
                EXPECT_NEAR(polarDistance, 12.0, 1e-9);
                EXPECT_NEAR(alpha, bearing, 1e-9);

                double backLongitude = 0.0;
                double backLatitude = 0.0;
                projection.GetGeographicBasedSpherical(poleLongitude, poleLatitude, polarDistance,
                                                       alpha, backLongitude, backLatitude);
                // The inverse may return a longitude that differs from the input by a full turn,
                // so the two are compared on the circle.
                EXPECT_NEAR(longitudeGap(backLongitude, longitude), 0.0, 1e-9);
                EXPECT_NEAR(backLatitude, latitude, 1e-9);
            }
        }
    }
}

TEST(ProjectionObliqueSpherical, AzimuthNextToThePolesMeridianGivesItsLongitude)
{
    const CKD_Projection projection;
    // 2.9e-7 degrees is about 5.1e-9 radians. Azimuths this close to 0 or 180 count as lying on
    // the pole's meridian, and the pole's longitude comes back exactly, whichever side they are
    // on.
    for (const double alpha : {0.0, 2.9e-7, -2.9e-7, 180.0, 180.0 + 2.9e-7, 180.0 - 2.9e-7}) {
        SCOPED_TRACE(alpha);
        double longitude = 0.0;
        double latitude = 0.0;
        projection.GetGeographicBasedSpherical(116.0, 40.0, 10.0, alpha, longitude, latitude);
        EXPECT_EQ(longitude, 116.0);
        // Near 0 the point is 10° north of the pole, 40 + 10; near 180 it is 10° south, 40 − 10.
        EXPECT_NEAR(latitude, std::fabs(alpha) < 1.0 ? 50.0 : 30.0, 1e-9);
    }
    // Just outside the tolerance the longitude follows the azimuth again.
    double longitude = 0.0;
    double latitude = 0.0;
    // 1e-6 degrees shifts the longitude by roughly 2.7e-7 degrees, far above the rounding step at
    // 116. The tolerance must therefore stay between 2.9e-7 and 1e-6 degrees.
    projection.GetGeographicBasedSpherical(116.0, 40.0, 10.0, 1e-6, longitude, latitude);
    EXPECT_GT(longitude, 116.0);
}

TEST(ProjectionObliqueSpherical, PolesMeridianPastTheGeographicPoleIsTheOppositeMeridian)
{
    const CKD_Projection projection;
    double longitude = 0.0;
    double latitude = 0.0;
    // 60 + 40 = 100 is 10° past the geographic pole, so the latitude is 80 and the longitude turns
    // by 180°. Returning the pole's own longitude, as on the near side, would be wrong here. The
    // southern case mirrors it.
    projection.GetGeographicBasedSpherical(116.0, 60.0, 40.0, 0.0, longitude, latitude);
    EXPECT_NEAR(longitudeGap(longitude, -64.0), 0.0, 1e-9);
    EXPECT_NEAR(latitude, 80.0, 1e-9);

    projection.GetGeographicBasedSpherical(116.0, -60.0, 40.0, 180.0, longitude, latitude);
    EXPECT_NEAR(longitudeGap(longitude, -64.0), 0.0, 1e-9);
    EXPECT_NEAR(latitude, -80.0, 1e-9);
}

TEST(ProjectionObliqueSpherical, ZeroPolarDistanceIsThePole)
{
    const CKD_Projection projection;
    // At distance zero the azimuth has no meaning, so each value must give the pole's own
    // coordinates, exactly as passed in.
    for (const double alpha : {0.0, 45.0, 90.0, 180.0, 270.0}) {
        SCOPED_TRACE(alpha);
        double longitude = 0.0;
        double latitude = 0.0;
        projection.GetGeographicBasedSpherical(116.0, 40.0, 0.0, alpha, longitude, latitude);
        EXPECT_EQ(longitude, 116.0);
        EXPECT_EQ(latitude, 40.0);
    }
}

// Next to the pole arccos(sin φ0 sin φ + cos Δλ cos φ cos φ0) is ill-conditioned
// and its argument can round past 1.
TEST(ProjectionObliqueSpherical, PolarDistanceIsExactNextToThePole)
{
    const CKD_Projection projection;
    for (const double poleLatitude : {-61.3, 0.0, 35.0, 39.9, 89.0}) {
        SCOPED_TRACE(poleLatitude);
        double z = -1.0;
        double alpha = -1.0;
        projection.GetSphericalBasedGeographic(116.4, poleLatitude, 116.4, poleLatitude, z, alpha);
        // If an arccosine got an argument past 1 it would return NaN, and as NaN compares false
        // the check would fail. Even the next double below 1 gives about 8.5e-7 degrees, far over
        // this limit.
        EXPECT_LT(z, 1e-14);
        // One metre east of the pole.
        const double metre = 1.0 / 6378245.0 / kRadian;
        // Dividing by cos φ0 keeps the ground distance at one metre on the shorter parallel; at
        // 89° the longitude step is about 57 times that at the equator.
        projection.GetSphericalBasedGeographic(116.4, poleLatitude,
                                               116.4 + metre / std::cos(poleLatitude * kRadian),
                                               poleLatitude, z, alpha);
        EXPECT_NEAR(z, metre, 1e-9 * metre);
    }
}

} // namespace
