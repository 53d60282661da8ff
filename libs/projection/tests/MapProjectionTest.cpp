/*
 * Checks the map projections of CKD_Projection from geographic to plane coordinates and, for those
 * tested both ways, back again. A forward call writes x (northing) and y (easting) into output
 * arguments, and the inverse gets these with the same centre, central meridian or scale. Round
 * trips alone would miss an error that cancels out, so signs, known lengths and values at the
 * equator, pole or centre are checked too. The Gauss-Krüger tests share one round-trip helper, run
 * first on the default ellipsoid and then on several others.
 */
#include "projection/Projection.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kRadian = kPi / 180.0;
constexpr double kA = 6378245.0;

struct Quadrant
{
    const char* name;
    double dLongitude, dLatitude;
    int xSign, ySign; // x northing, y easting
};

// The offsets are large enough to settle the sign of x. On a centre parallel of 39.9°, a point 3°
// to the east already plots about 0.04° north of the centre, since the great circle bends; the 2°
// latitude offset outweighs that. A new row with a tiny latitude offset could get the other sign.
const Quadrant kQuadrants[] = {
    {"north-east", 3.0, 2.0, 1, 1},
    {"south-east", 3.0, -2.0, -1, 1},
    {"south-west", -3.0, -2.0, -1, -1},
    {"north-west", -3.0, 2.0, 1, -1},
};

int sign(double v)
{
    // Both comparisons are false for NaN, so it gives 0, as do 0.0 and −0.0.
    return v > 0.0 ? 1 : (v < 0.0 ? -1 : 0);
}

TEST(ProjectionAzimuthal, ForwardAndInverseInFourQuadrants)
{
    const CKD_Projection projection;
    const double centreLongitude = 116.4;
    for (const double centreLatitude : {-33.9, 0.0, 39.9}) {
        for (const Quadrant& q : kQuadrants) {
            SCOPED_TRACE(testing::Message() << centreLatitude << ' ' << q.name);
            const double longitude = centreLongitude + q.dLongitude;
            const double latitude = centreLatitude + q.dLatitude;
            double x = 0.0;
            double y = 0.0;
            double backLongitude = 0.0;
            double backLatitude = 0.0;

            projection.GetPlaneBasedAzimuthalOrthomorphicProjection(
                centreLongitude, centreLatitude, longitude, latitude, 0.9996, x, y);
            EXPECT_EQ(sign(x), q.xSign);
            EXPECT_EQ(sign(y), q.ySign);
            // The scale 0.9996 must be the one used forward, or the point comes back at the wrong
            // distance from the centre. The equidistant pair below takes no scale.
            projection.GetGeographicBasedAzimuthalOrthomorphicProjection(
                centreLongitude, centreLatitude, x, y, 0.9996, backLongitude, backLatitude);
            EXPECT_NEAR(backLongitude, longitude, 1e-10);
            EXPECT_NEAR(backLatitude, latitude, 1e-10);

            // x and y are reused here, so the conformal inverse above has to run before this call
            // overwrites them.
            projection.GetPlaneBasedEquidistantObliqueAzimuthalProjection(
                centreLongitude, centreLatitude, longitude, latitude, x, y);
            EXPECT_EQ(sign(x), q.xSign);
            EXPECT_EQ(sign(y), q.ySign);
            projection.GetGeographicBasedEquidistantObliqueAzimuthalProjection(
                centreLongitude, centreLatitude, x, y, backLongitude, backLatitude);
            EXPECT_NEAR(backLongitude, longitude, 1e-10);
            EXPECT_NEAR(backLatitude, latitude, 1e-10);
        }
    }
}

TEST(ProjectionAzimuthal, CentreAndPlaneOrigin)
{
    const CKD_Projection projection;
    // Starting at 1 rather than 0 makes the test fail if the call leaves the outputs untouched.
    double x = 1.0;
    double y = 1.0;
    projection.GetPlaneBasedAzimuthalOrthomorphicProjection(116.4, 39.9, 116.4, 39.9, 1.0, x, y);
    EXPECT_NEAR(x, 0.0, 1e-7);
    EXPECT_NEAR(y, 0.0, 1e-7);

    double longitude = 0.0;
    double latitude = 0.0;
    // At the plane origin the distance is zero and the direction to the point is undefined. The
    // inverse must still return the centre itself, to the last bit, and not NaN from 0/0.
    projection.GetGeographicBasedAzimuthalOrthomorphicProjection(116.4, 39.9, 0.0, 0.0, 1.0,
                                                                 longitude, latitude);
    EXPECT_EQ(longitude, 116.4);
    EXPECT_EQ(latitude, 39.9);
    projection.GetGeographicBasedEquidistantObliqueAzimuthalProjection(116.4, 39.9, 0.0, 0.0,
                                                                       longitude, latitude);
    EXPECT_EQ(longitude, 116.4);
    EXPECT_EQ(latitude, 39.9);
}

TEST(ProjectionAzimuthal, ObliqueGnomonicUsesTheMeanRadiusAtThePoint)
{
    const CKD_Projection projection;
    double sphereX = 0.0;
    double sphereY = 0.0;
    double x = 0.0;
    double y = 0.0;
    projection.GetPlaneBasedAzimuthalProjection(110.0, 30.0, 115.0, 36.0, 1.0, sphereX, sphereY);
    projection.GetPlaneBasedObliqueGnomonicProjection(110.0, 30.0, 115.0, 36.0, 1.0, x, y);
    // The radius is taken at the projected point (36°), not at the centre (30°). The ratio is
    // about 0.99896, so using the centre's latitude would miss the 1e-6 m tolerance.
    const double ratio = projection.GetMeanRadiusCurvature(36.0) / kA;
    EXPECT_NEAR(x, sphereX * ratio, 1e-6);
    EXPECT_NEAR(y, sphereY * ratio, 1e-6);
}

TEST(ProjectionMercator, ForwardAndInverse)
{
    const CKD_Projection projection;
    double x = 0.0;
    double y = 0.0;
    projection.GetPlaneBasedConformalCylindricalProjection(110.0, 30.0, 110.0, 0.0, x, y);
    EXPECT_NEAR(x, 0.0, 1e-6);
    // The point lies on the central meridian, so y is exactly 0. x passes through a logarithm near
    // 1 and may keep a rounding error, hence its tolerance.
    EXPECT_EQ(y, 0.0);
    for (const double latitude : {-75.0, -10.0, 22.5, 45.0, 80.0}) {
        SCOPED_TRACE(latitude);
        // The arguments are central meridian, standard parallel, then the point. The expected y is
        // the same for each latitude in the loop, because meridians are drawn as parallel lines.
        projection.GetPlaneBasedConformalCylindricalProjection(110.0, 30.0, 123.0, latitude, x, y);
        // True to scale along the standard parallel.
        EXPECT_NEAR(y, projection.GetArcLengthBasedParallel(30.0, 110.0, 123.0), 1e-6);
        double longitude = 0.0;
        double back = 0.0;
        projection.GetGeographicBasedConformalCylindricalProjection(110.0, 30.0, x, y, longitude,
                                                                    back);
        // Longitude depends linearly on y and comes back to 1e-12. Latitude goes through the
        // inverse of the isometric latitude, so it gets the wider 1e-7.
        EXPECT_NEAR(longitude, 123.0, 1e-12);
        EXPECT_NEAR(back, latitude, 1e-7);
    }
}

TEST(ProjectionGaussKruger, CentralMeridianIsTheMeridianArc)
{
    const CKD_Projection projection;
    for (const double latitude : {0.0, 18.0, 39.9, 53.5, 80.0}) {
        SCOPED_TRACE(latitude);
        double x = 0.0;
        double y = 1.0;
        projection.GetPlaneBasedGaussKrugerProjection(117.0, 117.0, latitude, x, y);
        EXPECT_EQ(y, 0.0);
        // With no longitude difference the terms in powers of l vanish and x is the bare meridian
        // arc, so it can be compared exactly.
        EXPECT_EQ(x, projection.GetArcLengthBasedMeridian(latitude, 0.0));
    }
}

struct GeographicPoint
{
    double longitude;
    double latitude;
};

// Projects (117° + l, B) about 117° and back; the forward y keeps the sign of l.
GeographicPoint gaussKrugerRoundTrip(const CKD_Projection& projection, double l, double latitude)
{
    double x = 0.0;
    double y = 0.0;
    projection.GetPlaneBasedGaussKrugerProjection(117.0, 117.0 + l, latitude, x, y);
    // EXPECT_EQ does not stop the function, so the inverse still runs and a point is returned
    // after a wrong sign. For l = 0 the expected sign is 0, which means y must be zero.
    EXPECT_EQ(sign(y), sign(l));
    GeographicPoint back{};
    projection.GetGeographicBasedGaussKrugerProjection(117.0, x, y, back.longitude, back.latitude);
    return back;
}

TEST(ProjectionGaussKruger, RoundTripWithinThreeDegrees)
{
    const CKD_Projection projection;
    for (double latitude = 0.0; latitude <= 80.0; latitude += 5.0) {
        // Half-degree steps are exact in binary, so l reaches −3, 0 and 3 exactly. Steps of 0.1
        // would drift and could miss both the zero and the last value.
        for (double l = -3.0; l <= 3.0; l += 0.5) {
            SCOPED_TRACE(testing::Message() << latitude << ' ' << l);
            const GeographicPoint back = gaussKrugerRoundTrip(projection, l, latitude);
            EXPECT_NEAR(back.longitude, 117.0 + l, 1e-7);
            EXPECT_NEAR(back.latitude, latitude, 1e-7);
        }
    }
}

struct Ellipsoid
{
    const char* name;
    double majorRadius;
    double flattening;
};

const Ellipsoid kEllipsoids[] = {
    {"Krassovsky", kA, 0.0}, // a flattening of 0 here keeps the constructor's e
    {"WGS-84", 6378137.0, 1.0 / 298.257223563},
    {"CGCS2000", 6378137.0, 1.0 / 298.257222101},
    {"sphere", 6371000.0, 0.0},
};

CKD_Projection onEllipsoid(const Ellipsoid& ellipsoid)
{
    CKD_Projection projection;
    // The radius decides whether the setters run, not the flattening. The sphere row also has
    // flattening 0, but its radius differs from kA, so it gets e = 0. An added ellipsoid with
    // radius kA would silently keep the constructor's eccentricity.
    if (ellipsoid.majorRadius != kA) {
        projection.SetMajorRadiusEllipsoid(ellipsoid.majorRadius);
        // From b = a(1 − f) follows e² = 1 − (1 − f)² = f(2 − f). For WGS-84 this gives e of about
        // 0.08182.
        const double f = ellipsoid.flattening;
        projection.SetFirstEccentricityEllipsoid(std::sqrt(f * (2.0 - f)));
    }
    return projection;
}

// Within 3° of the central meridian and over China's latitudes the inverse returns the point
// to 1 mm on the ground, on any ellipsoid. (Beyond 60° the truncated footpoint series is off
// by a few millimetres.)
TEST(ProjectionGaussKruger, RoundTripWithinThreeDegreesOnEveryEllipsoid)
{
    for (const Ellipsoid& ellipsoid : kEllipsoids) {
        const CKD_Projection projection = onEllipsoid(ellipsoid);
        for (double latitude = 0.0; latitude <= 55.0; latitude += 2.5) {
            for (double l = -3.0; l <= 3.0; l += 0.5) {
                SCOPED_TRACE(testing::Message() << ellipsoid.name << ' ' << latitude << ' ' << l);
                const GeographicPoint back = gaussKrugerRoundTrip(projection, l, latitude);
                // Angle errors become metres: M times the latitude error, and the parallel's
                // radius times the longitude error. The limit of 1 mm is about 9e-9 degrees of
                // latitude, over ten times tighter than the 1e-7 of the test above.
                const double north = (back.latitude - latitude) * kRadian *
                                     projection.GetRadiusCurvatureMeridian(latitude);
                const double east = (back.longitude - 117.0 - l) * kRadian *
                                    projection.GetRadiusCurvatureParallel(latitude);
                EXPECT_LT(std::hypot(north, east), 1e-3);
            }
        }
    }
}

// Southern latitudes are outside the projection's domain: the meridian term
// is the unsigned arc, so a southern point comes back north.
TEST(ProjectionGaussKruger, SouthernLatitudeComesBackNorth)
{
    const CKD_Projection projection;
    double x = 0.0;
    double y = 0.0;
    projection.GetPlaneBasedGaussKrugerProjection(117.0, 117.0, -30.0, x, y);
    EXPECT_EQ(x, projection.GetArcLengthBasedMeridian(0.0, 30.0));
    double longitude = 0.0;
    double latitude = 0.0;
    projection.GetGeographicBasedGaussKrugerProjection(117.0, x, y, longitude, latitude);
    EXPECT_NEAR(latitude, 30.0, 1e-7);
}

TEST(ProjectionSanson, ForwardInverseAndPoles)
{
    const CKD_Projection projection;
    double x = 0.0;
    double y = 0.0;
    projection.GetPlaneBasedSansonProjection(105.0, 125.0, 40.0, x, y);
    // For 40° and 20° east of the central meridian this is x ≈ 4452855 m and y ≈ 1705542 m: x is
    // a·B, y is a·l·cos B.
    EXPECT_NEAR(x, kA * 40.0 * kRadian, 1e-6);
    EXPECT_NEAR(y, kA * 20.0 * kRadian * std::cos(40.0 * kRadian), 1e-6);
    double latitude = 0.0;
    double longitude = 0.0;
    // This inverse writes latitude before longitude, unlike the other inverses tested here. Both
    // are plain doubles, so the compiler won't notice a swap.
    projection.GetGeographicBasedSansonProjection(105.0, x, y, latitude, longitude);
    EXPECT_NEAR(latitude, 40.0, 1e-12);
    EXPECT_NEAR(longitude, 125.0, 1e-12);

    for (const double pole : {90.0, -90.0}) {
        SCOPED_TRACE(pole);
        projection.GetPlaneBasedSansonProjection(105.0, 125.0, pole, x, y);
        // The comparison is exact: the forward x at a pole must satisfy |2x/a| = π to the last
        // bit.
        EXPECT_EQ(std::fabs(2.0 * x / kA), kPi);
        // The y of 1000 m is impossible at a pole, where the parallel has no length. Dividing by
        // cos B, about 6e-17 in doubles, would give a huge longitude. The expected answer is 0,
        // not the central meridian 105.
        projection.GetGeographicBasedSansonProjection(105.0, x, 1000.0, latitude, longitude);
        EXPECT_EQ(longitude, 0.0);
        EXPECT_NEAR(latitude, pole, 1e-12);
    }
}

TEST(ProjectionMollweide, EquatorAndPole)
{
    const CKD_Projection projection;
    const double dLongitude = 30.0 * kRadian;
    double x = 1.0;
    double y = 0.0;
    projection.GetPlaneBasedMollweideProjection(105.0, 135.0, 0.0, x, y);
    EXPECT_EQ(x, 0.0);
    EXPECT_NEAR(y, 0.6366197723675814 * std::sqrt(2.0) * kA * dLongitude, 1e-6);
    projection.GetPlaneBasedMollweideProjection(105.0, 135.0, 90.0, x, y);
    // At the pole θ is π/2, so x reaches √2·a, about 9020201 m, and y shrinks to rounding error
    // because cos θ does.
    EXPECT_NEAR(x, std::sqrt(2.0) * kA, 1e-6);
    EXPECT_NEAR(y, 0.0, 1e-6);
}

TEST(ProjectionEquiangularSpiral, ComputesNothing)
{
    const CKD_Projection projection;
    EXPECT_EQ(projection.GetAngleBasedEquiangularSpiral(1.0, 2.0, 3.0, 4.0), 0.0);
    EXPECT_EQ(projection.GetArcLengthBasedEquiangularSpiral(1.0, 2.0, 3.0, 4.0), 0.0);
}

} // namespace
