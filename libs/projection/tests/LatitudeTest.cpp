/*
 * Checks the auxiliary latitudes of CKD_Projection and the Newton solver for the Mollweide angle.
 * The pattern is a round trip: a forward value comes from the class or from zoneArea, goes through
 * the matching inverse, and must return the starting latitude. Sphere cases set the eccentricity
 * to zero and compare with the spherical formulas. Latitudes are in degrees, while the isometric
 * latitude and the Newton result are in radians.
 */
#include "projection/Projection.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

constexpr double kPi = 3.141592653589793;

// Zone area from the equator per radian of longitude: b²·F(B).
double zoneArea(const CKD_Projection& projection, double latitude)
{
    const double e = projection.GetFirstEccentricityEllipsoid();
    const double b = projection.GetMinorRadiusEllipsoid();
    const double s = std::sin(latitude * kPi / 180.0);
    // At e = 0 the first term would be 0/0. Both terms tend to s/2 there, so their sum is s, the
    // value used for the sphere.
    const double f =
        e == 0.0 ? s : std::atanh(e * s) / (2.0 * e) + s / (2.0 * (1.0 - e * e * s * s));
    return b * b * f;
}

TEST(ProjectionLatitude, IsometricLatitude)
{
    const CKD_Projection projection;
    EXPECT_NEAR(projection.GetIsometricLatitudeBasedGeographic(0.0), 0.0, 1e-15);
    EXPECT_NEAR(projection.GetIsometricLatitudeBasedGeographic(-40.0),
                -projection.GetIsometricLatitudeBasedGeographic(40.0), 1e-15);
    // On the ellipsoid q is smaller than on the sphere, ln tan(45° + B/2).
    const double sphere = std::log(std::tan((45.0 + 20.0) * kPi / 180.0));
    // At 40° the sphere gives about 0.7629; the ellipsoid takes off e·atanh(e sin B), about
    // 0.0043.
    EXPECT_LT(projection.GetIsometricLatitudeBasedGeographic(40.0), sphere);
    EXPECT_GT(projection.GetIsometricLatitudeBasedGeographic(89.9999), 10.0);
}

TEST(ProjectionLatitude, InverseSeriesReturnTheLatitude)
{
    const CKD_Projection projection;
    // Steps of 2.5 are exact in binary, so the loop meets 0 and 80 exactly. A tolerance of 1e-7
    // degrees is about 1 cm on the ground.
    for (double latitude = -80.0; latitude <= 80.0; latitude += 2.5) {
        SCOPED_TRACE(latitude);
        EXPECT_NEAR(projection.GetGeographicLatitudeBasedIsometric(
                        projection.GetIsometricLatitudeBasedGeographic(latitude)),
                    latitude, 1e-7);
        EXPECT_NEAR(
            projection.GetGeographicBasedHomalographicLatitude(zoneArea(projection, latitude)),
            latitude, 1e-7);
        // The meridian arc is unsigned: −30 and 30 give the same length, so the inverse could not
        // bring a southern latitude back.
        if (latitude >= 0.0) {
            EXPECT_NEAR(projection.GetGeographicBasedEquidistantIsometricLatitude(
                            projection.GetArcLengthBasedMeridian(latitude, 0.0)),
                        latitude, 1e-7);
        }
    }
}

TEST(ProjectionLatitude, HomalographicLatitudeReachesThePoles)
{
    const CKD_Projection projection;
    // The truncated series puts the pole's zone area just past the arcsine's domain.
    EXPECT_NEAR(projection.GetGeographicBasedHomalographicLatitude(zoneArea(projection, 90.0)),
                90.0, 1e-9);
    EXPECT_NEAR(projection.GetGeographicBasedHomalographicLatitude(zoneArea(projection, -90.0)),
                -90.0, 1e-9);
}

TEST(ProjectionLatitude, SphereInversesAreTheSphericalFormulas)
{
    CKD_Projection sphere;
    sphere.SetFirstEccentricityEllipsoid(0.0);
    for (const double latitude : {-60.0, 0.0, 35.0, 75.0}) {
        SCOPED_TRACE(latitude);
        const double q = sphere.GetIsometricLatitudeBasedGeographic(latitude);
        EXPECT_NEAR(q, std::log(std::tan((45.0 + latitude / 2.0) * kPi / 180.0)), 1e-12);
        EXPECT_NEAR(sphere.GetGeographicLatitudeBasedIsometric(q), latitude, 1e-7);
        EXPECT_NEAR(sphere.GetGeographicBasedHomalographicLatitude(zoneArea(sphere, latitude)),
                    latitude, 1e-9);
    }
}

TEST(ProjectionLatitude, NewtonSolvesTheMollweideEquation)
{
    const CKD_Projection projection;
    EXPECT_EQ(projection.ParseNewtonIterativeMethod(0.0), 0.0);
    for (const double latitude : {-89.999999, -60.0, 1e-9, 30.0, 45.0, 80.0, 89.99}) {
        SCOPED_TRACE(latitude);
        const double theta = projection.ParseNewtonIterativeMethod(latitude);
        // Checks the residual, not θ itself. For 30° the right side is π/2 and θ is about 0.4159,
        // as 0.8317 + 0.7391 = 1.5708.
        EXPECT_NEAR(2.0 * theta + std::sin(2.0 * theta), kPi * std::sin(latitude * kPi / 180.0),
                    1e-12);
    }
}

TEST(ProjectionLatitude, NewtonIsBoundedAtThePolesAndOnGarbage)
{
    const CKD_Projection projection;
    EXPECT_EQ(projection.ParseNewtonIterativeMethod(90.0), kPi / 2.0);
    EXPECT_EQ(projection.ParseNewtonIterativeMethod(-90.0), -kPi / 2.0);
    // Next to the pole the derivative almost vanishes at the root.
    EXPECT_NEAR(projection.ParseNewtonIterativeMethod(89.9999999999), kPi / 2.0, 1e-4);
    // NaN compares false with everything, so an iteration that runs until its step is small would
    // never stop. The call has to return, and return NaN.
    EXPECT_TRUE(std::isnan(
        projection.ParseNewtonIterativeMethod(std::numeric_limits<double>::quiet_NaN())));
}

} // namespace
