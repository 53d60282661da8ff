/*
 * Checks the C interface of the projection library against the C++ class. A table built by
 * members() pairs a class call with its C counterpart, both fed from the same Input row and both
 * returning their results as a vector. One test runs that table over all input rows twice,
 * changing the handle and the class object through matching setters in between, so the two have to
 * stay in step. The other covers refused calls, which return 0 instead of 1 and leave the outputs
 * untouched.
 */
#include "projection/ProjectionC.h"

#include "projection/Projection.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

using Handle = std::unique_ptr<CKD_ProjectionHandle, decltype(&CKD_Projection_Destroy)>;

// The deleter is a plain function pointer, so it has to be passed along with the raw handle. A
// null from CKD_Projection_Create stays null in the owner, and no destroy call follows for it.
Handle create()
{
    return Handle(CKD_Projection_Create(), &CKD_Projection_Destroy);
}

// Arguments for every member: a centre or pole (λ0, φ0), a point (λ, φ), plane coordinates
// (x, y) and a scale; each member takes what it needs, in this order.
struct Input
{
    // Angles are in degrees, x and y in metres. Some members read a field in another role:
    // Mercator takes b0 as its standard latitude, and the meridian arc runs from b0 to b.
    double l0, b0, l, b, x, y, k;
};

// The second row lies south-west of a centre at (0, 0), with negative plane coordinates and a
// scale other than 1. In the last the point is the centre itself and x and y are 0, where the
// distance vanishes and an azimuth has no defined value.
const Input kInputs[] = {
    {117.0, 30.0, 118.5, 31.2, 3.4e6, 1.2e5, 1.0},
    {0.0, 0.0, -2.0, -1.0, -2.0e5, -3.0e4, 0.9996},
    {100.0, 60.0, 105.0, 45.0, 5.0e6, -2.5e5, 2.0},
    {117.0, 39.9, 117.0, 39.9, 0.0, 0.0, 1.0},
};

using ViaClass = std::function<std::vector<double>(const CKD_Projection&, const Input&)>;
using ViaC = std::function<std::vector<double>(const CKD_ProjectionHandle*, const Input&)>;

// Both calls have to return the same number of values in the same order, because the test compares
// the vectors whole.
struct Member
{
    const char* name;
    ViaClass viaClass;
    ViaC viaC;
};

// Members with one result: the class's value against the C function's.
template <typename ClassCall, typename CCall> Member single(const char* name, ClassCall c, CCall f)
{
    // The callables are captured by value, since the Member outlives this function's parameters.
    return {name, [c](const CKD_Projection& p, const Input& in) { return std::vector{c(p, in)}; },
            [f](const CKD_ProjectionHandle* h, const Input& in) {
                double r = -1.0;
                // EXPECT rather than ASSERT: ASSERT returns without a value, which a lambda
                // returning a vector can't do.
                EXPECT_EQ(f(h, in, &r), 1);
                return std::vector{r};
            }};
}

// Members with two results.
template <typename ClassCall, typename CCall> Member pair(const char* name, ClassCall c, CCall f)
{
    return {name,
            [c](const CKD_Projection& p, const Input& in) {
                double r1 = 0.0;
                double r2 = 0.0;
                c(p, in, r1, r2);
                return std::vector{r1, r2};
            },
            [f](const CKD_ProjectionHandle* h, const Input& in) {
                // Differs from the 0.0 on the class side, so a result that neither call wrote
                // can't compare equal.
                double r1 = -1.0;
                double r2 = -1.0;
                EXPECT_EQ(f(h, in, &r1, &r2), 1);
                return std::vector{r1, r2};
            }};
}

using P = const CKD_Projection&;
using H = const CKD_ProjectionHandle*;
using I = const Input&;

// Each entry names its Input fields twice, once per interface, and the two lists have to agree in
// choice and order. A swap in one, such as l0 for l, shows as a mismatch only on rows where the
// values differ; the last row has l0 equal to l and b0 equal to b, so it can't reveal one.
std::vector<Member> members()
{
    return {
        single(
            "meridian radius", [](P p, I in) { return p.GetRadiusCurvatureMeridian(in.b); },
            [](H h, I in, double* r) {
                return CKD_Projection_GetRadiusCurvatureMeridian(h, in.b, r);
            }),
        single(
            "parallel arc",
            [](P p, I in) { return p.GetArcLengthBasedParallel(in.b, in.l0, in.l); },
            [](H h, I in, double* r) {
                return CKD_Projection_GetArcLengthBasedParallel(h, in.b, in.l0, in.l, r);
            }),
        single(
            "meridian arc", [](P p, I in) { return p.GetArcLengthBasedMeridian(in.b0, in.b); },
            [](H h, I in, double* r) {
                return CKD_Projection_GetArcLengthBasedMeridian(h, in.b0, in.b, r);
            }),
        single(
            "trapezium",
            [](P p, I in) { return p.GetAreaEllipsoidBasedTrapezia(in.l0, in.b0, in.l, in.b); },
            [](H h, I in, double* r) {
                return CKD_Projection_GetAreaEllipsoidBasedTrapezia(h, in.l0, in.b0, in.l, in.b, r);
            }),
        single(
            "homalographic radius", [](P p, I) { return p.GetRadiusBasedHomalographicEllipsoid(); },
            [](H h, I, double* r) {
                return CKD_Projection_GetRadiusBasedHomalographicEllipsoid(h, r);
            }),
        single(
            "footpoint latitude",
            [](P p, I in) { return p.GetGeographicBasedEquidistantIsometricLatitude(in.x); },
            [](H h, I in, double* r) {
                // Here x serves as a meridian arc length in metres: 3.4e6 belongs to a latitude
                // between 30° and 31°.
                return CKD_Projection_GetGeographicBasedEquidistantIsometricLatitude(h, in.x, r);
            }),
        single(
            "Newton", [](P p, I in) { return p.ParseNewtonIterativeMethod(in.b); },
            [](H h, I in, double* r) {
                return CKD_Projection_ParseNewtonIterativeMethod(h, in.b, r);
            }),
        pair(
            "oblique spherical",
            [](P p, I in, double& r1, double& r2) {
                p.GetSphericalBasedGeographic(in.l0, in.b0, in.l, in.b, r1, r2);
            },
            [](H h, I in, double* r1, double* r2) {
                return CKD_Projection_GetSphericalBasedGeographic(h, in.l0, in.b0, in.l, in.b, r1,
                                                                  r2);
            }),
        pair(
            "stereographic",
            [](P p, I in, double& r1, double& r2) {
                p.GetPlaneBasedAzimuthalOrthomorphicProjection(in.l0, in.b0, in.l, in.b, in.k, r1,
                                                               r2);
            },
            [](H h, I in, double* r1, double* r2) {
                return CKD_Projection_GetPlaneBasedAzimuthalOrthomorphicProjection(
                    h, in.l0, in.b0, in.l, in.b, in.k, r1, r2);
            }),
        pair(
            "stereographic inverse",
            [](P p, I in, double& r1, double& r2) {
                p.GetGeographicBasedAzimuthalOrthomorphicProjection(in.l0, in.b0, in.x, in.y, in.k,
                                                                    r1, r2);
            },
            [](H h, I in, double* r1, double* r2) {
                return CKD_Projection_GetGeographicBasedAzimuthalOrthomorphicProjection(
                    h, in.l0, in.b0, in.x, in.y, in.k, r1, r2);
            }),
        pair(
            "Mercator",
            [](P p, I in, double& r1, double& r2) {
                p.GetPlaneBasedConformalCylindricalProjection(in.l0, in.b0, in.l, in.b, r1, r2);
            },
            [](H h, I in, double* r1, double* r2) {
                return CKD_Projection_GetPlaneBasedConformalCylindricalProjection(
                    h, in.l0, in.b0, in.l, in.b, r1, r2);
            }),
        pair(
            "Gauss-Krueger",
            [](P p, I in, double& r1, double& r2) {
                p.GetPlaneBasedGaussKrugerProjection(in.l0, in.l, in.b, r1, r2);
            },
            [](H h, I in, double* r1, double* r2) {
                return CKD_Projection_GetPlaneBasedGaussKrugerProjection(h, in.l0, in.l, in.b, r1,
                                                                         r2);
            }),
        pair(
            "Gauss-Krueger inverse",
            [](P p, I in, double& r1, double& r2) {
                p.GetGeographicBasedGaussKrugerProjection(in.l0, in.x, in.y, r1, r2);
            },
            [](H h, I in, double* r1, double* r2) {
                return CKD_Projection_GetGeographicBasedGaussKrugerProjection(h, in.l0, in.x, in.y,
                                                                              r1, r2);
            }),
        pair(
            "Sanson inverse",
            [](P p, I in, double& r1, double& r2) {
                // This inverse gives latitude in r1 and longitude in r2; the comparison goes by
                // position, so the C side has to keep that order.
                p.GetGeographicBasedSansonProjection(in.l0, in.x, in.y, r1, r2);
            },
            [](H h, I in, double* r1, double* r2) {
                return CKD_Projection_GetGeographicBasedSansonProjection(h, in.l0, in.x, in.y, r1,
                                                                         r2);
            }),
        pair(
            "Mollweide",
            [](P p, I in, double& r1, double& r2) {
                p.GetPlaneBasedMollweideProjection(in.l0, in.l, in.b, r1, r2);
            },
            [](H h, I in, double* r1, double* r2) {
                return CKD_Projection_GetPlaneBasedMollweideProjection(h, in.l0, in.l, in.b, r1,
                                                                       r2);
            }),
    };
}

// The C functions give the class's results, bit for bit, on the default ellipsoid and after
// the setters chose WGS-84.
TEST(ProjectionC, AgreesWithTheClass)
{
    const Handle handle = create();
    ASSERT_TRUE(handle);
    CKD_Projection projection;
    // The defaults come first because the setters change both objects for good and nothing here
    // restores them.
    for (const bool wgs84 : {false, true}) {
        if (wgs84) {
            const double e = 0.0818191908426215;
            projection.SetMajorRadiusEllipsoid(6378137.0);
            projection.SetFirstEccentricityEllipsoid(e);
            // Asserted, because a refused setter would leave the handle on the old ellipsoid and
            // the comparisons after it would fail for a misleading reason.
            ASSERT_EQ(CKD_Projection_SetMajorRadiusEllipsoid(handle.get(), 6378137.0), 1);
            ASSERT_EQ(CKD_Projection_SetFirstEccentricityEllipsoid(handle.get(), e), 1);
        }
        double a = 0.0;
        ASSERT_EQ(CKD_Projection_GetMajorRadiusEllipsoid(handle.get(), &a), 1);
        EXPECT_EQ(a, projection.GetMajorRadiusEllipsoid());
        for (const Member& member : members()) {
            for (const Input& input : kInputs) {
                SCOPED_TRACE(testing::Message() << member.name << (wgs84 ? " WGS-84 " : " ")
                                                << input.l0 << ' ' << input.b0);
                // Exact equality holds only while both sides do the same arithmetic on the same
                // state. A NaN on both sides would still fail, since NaN isn't equal to itself, so
                // new inputs have to lie where each member has a defined result.
                EXPECT_EQ(member.viaC(handle.get(), input), member.viaClass(projection, input));
            }
        }
    }
}

TEST(ProjectionC, NullHandleOrResultWritesNothing)
{
    const Handle handle = create();
    // Marker values that none of the refused calls may change; they're read back at the end.
    double x = 7.0;
    double y = 8.0;
    EXPECT_EQ(CKD_Projection_GetMinorRadiusEllipsoid(nullptr, &x), 0);
    EXPECT_EQ(CKD_Projection_GetMinorRadiusEllipsoid(handle.get(), nullptr), 0);
    EXPECT_EQ(CKD_Projection_SetMajorRadiusEllipsoid(nullptr, 1.0), 0);
    // The first output pointer is good and only the second is null, so x keeps its 7 only if both
    // pointers are checked before either result is written.
    EXPECT_EQ(CKD_Projection_GetPlaneBasedGaussKrugerProjection(handle.get(), 117.0, 118.0, 30.0,
                                                                &x, nullptr),
              0);
    EXPECT_EQ(
        CKD_Projection_GetPlaneBasedGaussKrugerProjection(nullptr, 117.0, 118.0, 30.0, &x, &y), 0);
    EXPECT_EQ(x, 7.0);
    EXPECT_EQ(y, 8.0);
    // Destroying null has to do nothing; the test passes by getting past this line.
    CKD_Projection_Destroy(nullptr);
}

} // namespace
