/*
 * Checks the ellipsoid half of CKD_Projection: its default shape, angle conversion, radii of
 * curvature, arc lengths, areas and equivalent sphere radii. Each test builds its own objects, so
 * no state passes between tests. Results are compared with closed forms written here or with other
 * methods of the class, such as the mean radius with √(MN). Tests that need a sphere call the
 * setters first, since later results follow the stored radius and eccentricity. Lengths are in
 * metres, areas in km², and latitudes and longitudes in degrees.
 */
#include "projection/Projection.h"

#include <cmath>
#include <gtest/gtest.h>
#include <type_traits>

namespace {

constexpr double kPi = 3.141592653589793;
// The default test compares kA and kE with EXPECT_EQ, so they must be the same doubles the
// constructor stores. A more precise eccentricity here would fail it.
constexpr double kA = 6378245.0;
constexpr double kE = 0.081813334;

// Surface area of the ellipsoid in km², in closed form.
double ellipsoidSurface(double a, double e)
{
    // The formula divides by e, so it can't take e = 0, where 0/0 gives NaN; the sphere test
    // writes 4πa² instead. For small e, atanh(e)/e tends to 1 and the bracket to 2, which leads to
    // the same 4πa². The factor 1e-6 turns m² into km².
    return 2.0 * kPi * a * a * (1.0 + (1.0 - e * e) / e * std::atanh(e)) * 1e-6;
}

TEST(ProjectionEllipsoid, DefaultIsKrassovsky1940)
{
    const CKD_Projection projection;
    EXPECT_EQ(projection.GetMajorRadiusEllipsoid(), kA);
    EXPECT_EQ(projection.GetFirstEccentricityEllipsoid(), kE);
    EXPECT_NEAR(projection.GetMinorRadiusEllipsoid(), 6356863.0188, 1e-4);
    EXPECT_NEAR(projection.GetSecondEccentricityEllipsoid(), kE / std::sqrt(1.0 - kE * kE), 1e-15);
}

TEST(ProjectionEllipsoid, ClassShapeIsTheTwoMembersBehindOneVtable)
{
    static_assert(std::has_virtual_destructor<CKD_Projection>::value, "virtual destructor");
    // Laid out as this struct, padding included (32-bit Windows aligns doubles to 8).
    struct Shape
    {
        void* vtable;
        double firstEccentricity;
        double majorRadius;
    };
    // Checked at compile time, so a new data member stops the build instead of failing a run. With
    // 8-byte pointers the size is 8 + 8 + 8 = 24 bytes; with 4-byte pointers and doubles aligned
    // to 8, four bytes of padding give 24 again.
    static_assert(sizeof(CKD_Projection) == sizeof(Shape),
                  "a vtable pointer and the two doubles, nothing else");
}

TEST(ProjectionEllipsoid, SettersChangeLaterResultsAndCopiesCarryTheEllipsoid)
{
    CKD_Projection sphere;
    sphere.SetMajorRadiusEllipsoid(6371000.0);
    sphere.SetFirstEccentricityEllipsoid(0.0);
    EXPECT_EQ(sphere.GetMinorRadiusEllipsoid(), 6371000.0);
    // With e = 0 the latitude term is multiplied by zero, so the radius at 37° is exactly a and
    // needs no tolerance.
    EXPECT_EQ(sphere.GetRadiusCurvatureMeridian(37.0), 6371000.0);

    const CKD_Projection copy(sphere);
    EXPECT_EQ(copy.GetMajorRadiusEllipsoid(), 6371000.0);
    EXPECT_EQ(copy.GetFirstEccentricityEllipsoid(), 0.0);

    CKD_Projection assigned;
    assigned = sphere;
    EXPECT_EQ(assigned.GetMajorRadiusEllipsoid(), 6371000.0);
    EXPECT_EQ(assigned.GetFirstEccentricityEllipsoid(), 0.0);
}

TEST(ProjectionEllipsoid, AngleConversionsUseTheirConstants)
{
    const CKD_Projection projection;
    // ParseDegreeBasedRadian takes radians and returns degrees, and ParseRadianBasedDegree does
    // the reverse: 1 goes in as a radian and comes out as 57.29… degrees. Swapping the two would
    // be off by a factor of about 3283.
    EXPECT_EQ(projection.ParseDegreeBasedRadian(1.0), 57.29577951308232);
    EXPECT_EQ(projection.ParseRadianBasedDegree(1.0), 0.017453292519943295);
    EXPECT_DOUBLE_EQ(projection.ParseDegreeBasedRadian(kPi), 180.0);
    EXPECT_DOUBLE_EQ(projection.ParseRadianBasedDegree(-90.0), -kPi / 2.0);
}

TEST(ProjectionEllipsoid, RadiiOfCurvature)
{
    const CKD_Projection projection;
    const double e2 = kE * kE;
    // At the equator M = a(1 − e²) and N = a; at the pole both are a / √(1 − e²).
    EXPECT_NEAR(projection.GetRadiusCurvatureMeridian(0.0), kA * (1.0 - e2), 1e-6);
    EXPECT_NEAR(projection.GetRadiusCurvaturePrimeVertical(0.0), kA, 1e-6);
    // M grows from about 6335553 m at the equator to about 6399699 m here, since (1 − e²) / (1 −
    // e²)^1.5 is 1 / √(1 − e²).
    EXPECT_NEAR(projection.GetRadiusCurvatureMeridian(90.0), kA / std::sqrt(1.0 - e2), 1e-6);
    EXPECT_NEAR(projection.GetRadiusCurvaturePrimeVertical(90.0), kA / std::sqrt(1.0 - e2), 1e-6);
    for (const double latitude : {-75.0, -30.0, 0.0, 23.5, 45.0, 89.0}) {
        SCOPED_TRACE(latitude);
        const double m = projection.GetRadiusCurvatureMeridian(latitude);
        const double n = projection.GetRadiusCurvaturePrimeVertical(latitude);
        EXPECT_NEAR(projection.GetMeanRadiusCurvature(latitude), std::sqrt(m * n), 1e-6);
        EXPECT_NEAR(projection.GetRadiusCurvatureParallel(latitude),
                    n * std::fabs(std::cos(latitude * kPi / 180.0)), 1e-6);
        EXPECT_GE(projection.GetRadiusCurvatureParallel(latitude), 0.0);
    }
}

TEST(ProjectionEllipsoid, MeridianArcIsUnsignedAndAdditive)
{
    const CKD_Projection projection;
    const double arc = projection.GetArcLengthBasedMeridian(30.0, 40.0);
    // Swapping the ends must give the identical double, not just a close one. As the arc carries
    // no sign, adding arcs works for adjoining spans such as 0–30 and 30–40, but a caller has to
    // track direction itself.
    EXPECT_EQ(arc, projection.GetArcLengthBasedMeridian(40.0, 30.0));
    EXPECT_NEAR(arc, 1109435.0, 1.0);
    EXPECT_NEAR(projection.GetArcLengthBasedMeridian(0.0, 40.0),
                projection.GetArcLengthBasedMeridian(0.0, 30.0) + arc, 1e-6);
    EXPECT_EQ(projection.GetArcLengthBasedMeridian(-30.0, 0.0),
              projection.GetArcLengthBasedMeridian(0.0, 30.0));
    EXPECT_EQ(projection.GetArcLengthBasedMeridian(25.0, 25.0), 0.0);
}

TEST(ProjectionEllipsoid, ParallelArcIsSigned)
{
    const CKD_Projection projection;
    const double eastward = projection.GetArcLengthBasedParallel(35.0, 100.0, 101.0);
    EXPECT_GT(eastward, 0.0);
    // The sign follows end longitude minus start longitude: 100 to 101 is positive, 101 to 100
    // negative. This differs from the meridian arc, which drops the sign.
    EXPECT_EQ(projection.GetArcLengthBasedParallel(35.0, 101.0, 100.0), -eastward);
    EXPECT_NEAR(eastward, projection.GetRadiusCurvatureParallel(35.0) * kPi / 180.0, 1e-6);
}

TEST(ProjectionEllipsoid, TrapeziumAreaSignAndWholeSurface)
{
    const CKD_Projection projection;
    struct Case
    {
        double l1, b1, l2, b2;
        bool positive;
    };
    // The sign is that of (l1 − l2)·(b1 − b2). The first row gives 1·1, the second (−1)·(−1), both
    // positive; the last two have one negative factor. Corners may therefore be swapped as a pair,
    // but not in one coordinate alone.
    const Case cases[] = {
        {101.0, 31.0, 100.0, 30.0, true},
        {100.0, 30.0, 101.0, 31.0, true},
        {100.0, 31.0, 101.0, 30.0, false},
        {101.0, 30.0, 100.0, 31.0, false},
    };
    for (const Case& c : cases) {
        const double area = projection.GetAreaEllipsoidBasedTrapezia(c.l1, c.b1, c.l2, c.b2);
        EXPECT_EQ(area > 0.0, c.positive) << c.l1 << ' ' << c.b1 << ' ' << c.l2 << ' ' << c.b2;
        // Close to the meridian arc times the parallel arc through the cell's middle.
        const double oneDegree = kPi / 180.0;
        // One degree at 30.5° is about 110.9 km along the meridian and 96.0 km along the parallel,
        // so the cell is near 10643 km². The relative tolerance of 1e-4 allows for treating the
        // cell as flat.
        const double estimate = projection.GetRadiusCurvatureMeridian(30.5) * oneDegree *
                                projection.GetRadiusCurvatureParallel(30.5) * oneDegree * 1e-6;
        EXPECT_NEAR(std::fabs(area), estimate, 1e-4 * estimate);
    }
    EXPECT_NEAR(projection.GetAreaEllipsoidBasedTrapezia(180.0, 90.0, -180.0, -90.0),
                ellipsoidSurface(kA, kE), 1e-3);
}

TEST(ProjectionEllipsoid, EquivalentSphereRadii)
{
    const CKD_Projection projection;
    const double b = projection.GetMinorRadiusEllipsoid();
    EXPECT_NEAR(projection.GetRadiusBasedMeanEllipsoid(), (2.0 * kA + b) / 3.0, 1e-9);
    // The cubes are near 2.6e20, where an absolute tolerance would mean little, so the tolerance
    // is scaled by the expected value.
    EXPECT_NEAR(std::pow(projection.GetRadiusBasedEquivolumeEllipsoid(), 3.0), kA * kA * b,
                1e-9 * kA * kA * b);
    const double r = projection.GetRadiusBasedHomalographicEllipsoid();
    EXPECT_NEAR(4.0 * kPi * r * r * 1e-6, ellipsoidSurface(kA, kE), 1e-3);
    // The sphere of equal meridian length: a quarter meridian is R·π/2. The
    // arc's series stops at e⁶, the radius's at e⁸.
    EXPECT_NEAR(projection.GetRadiusBasedEquidistantEllipsoid() * kPi / 2.0,
                projection.GetArcLengthBasedMeridian(90.0, 0.0), 0.05);
}

// A zero eccentricity takes the limits of the terms that divide by e.
TEST(ProjectionEllipsoid, SphereGivesLimitValues)
{
    CKD_Projection sphere;
    sphere.SetFirstEccentricityEllipsoid(0.0);
    EXPECT_EQ(sphere.GetRadiusBasedHomalographicEllipsoid(), kA);
    EXPECT_NEAR(sphere.GetAreaEllipsoidBasedTrapezia(180.0, 90.0, -180.0, -90.0),
                4.0 * kPi * kA * kA * 1e-6, 1e-3);
    // A strip one degree wide from the equator to 30° has the area a²·Δλ·sin 30°, which is where
    // the factor 0.5 comes from.
    EXPECT_NEAR(sphere.GetAreaEllipsoidBasedTrapezia(1.0, 30.0, 0.0, 0.0),
                kA * kA * 0.5 * (kPi / 180.0) * 1e-6, 1e-6);
    EXPECT_NEAR(sphere.GetArcLengthBasedMeridian(90.0, 0.0), kA * kPi / 2.0, 1e-6);
}

} // namespace
