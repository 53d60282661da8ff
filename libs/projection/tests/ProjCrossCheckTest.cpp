// The projections against PROJ on the same ellipsoid or sphere. PROJ's plane
// axes are (easting, northing); ours are x northing, y easting.
#include "projection/Projection.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <proj.h>
#include <string>

namespace {

// PROJ takes and returns radians for these definitions; ProjOperation multiplies by this on the
// way in and divides on the way out.
constexpr double kRadian = 3.141592653589793 / 180.0;
// The leading space keeps parameters apart when the string is appended: without it "+y_0=0" would
// run into "+a=6378245". The tests that use it leave CKD_Projection as constructed, so the class's
// default ellipsoid has to be this one for their tolerances to hold.
const std::string kKrassovsky = " +a=6378245 +e=0.081813334";
const std::string kSphere = " +R=6378245";

struct Plane
{
    double x; // northing
    double y; // easting
};

struct Geographic
{
    double longitude;
    double latitude;
};

// Difference of two longitudes in degrees, 0 to 180, ignoring whole turns. PROJ returns -80 for a
// point passed in as 280: the raw difference is 360, and the remainder turns it into 0.
double longitudeGap(double a, double b)
{
    return std::fabs(std::remainder(a - b, 360.0));
}

// Owns one PROJ context and one operation made in it, and gives results in the library's axis
// order and in degrees, so the tests don't deal with PROJ's axis swap or radians.
class ProjOperation
{
public:
    // proj_create returns null for a definition it can't use and the constructor doesn't report
    // it, so a caller checks valid() before the first transform.
    explicit ProjOperation(const std::string& definition)
        : context_(proj_context_create(), &proj_context_destroy),
          operation_(proj_create(context_.get(), definition.c_str()), &proj_destroy)
    {
    }
    bool valid() const { return operation_ != nullptr; }

    Plane forward(double longitude, double latitude) const
    {
        const PJ_COORD c = proj_trans(operation_.get(), PJ_FWD,
                                      proj_coord(longitude * kRadian, latitude * kRadian, 0, 0));
        // PROJ's second plane component is the northing, so it goes into x and the easting into y;
        // inverse() swaps them back before its call.
        return {c.xy.y, c.xy.x};
    }
    Geographic inverse(const Plane& p) const
    {
        const PJ_COORD c = proj_trans(operation_.get(), PJ_INV, proj_coord(p.y, p.x, 0, 0));
        return {c.lp.lam / kRadian, c.lp.phi / kRadian};
    }

private:
    // Declared before operation_ because members are built in declaration order and destroyed in
    // reverse: the context exists when proj_create uses it and outlives the operation.
    std::unique_ptr<PJ_CONTEXT, decltype(&proj_context_destroy)> context_;
    std::unique_ptr<PJ, decltype(&proj_destroy)> operation_;
};

double planeGap(const Plane& a, const Plane& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

struct GaussKrugerZone
{
    const char* name;
    // Degrees scanned to each side of the central meridian: 3.0 about 117 covers 114 to 120.
    double maxLongitudeOffset;
    double minLatitude;
    double maxLatitude;
    double forwardTolerance; // metres
};

// The forward series stops at l⁶ and the meridian arc at e⁶; the arc's
// truncation grows towards the pole (8 mm at 80°, 10 mm at 84°).
TEST(ProjectionProjCrossCheck, GaussKrugerForward)
{
    const ProjOperation tmerc("+proj=tmerc +lon_0=117 +k=1 +x_0=0 +y_0=0" + kKrassovsky);
    ASSERT_TRUE(tmerc.valid());
    const CKD_Projection projection;
    const GaussKrugerZone zones[] = {
        {"3° zone", 3.0, 0.0, 80.0, 0.010},
        {"6° zone", 6.0, 0.0, 84.0, 0.015},
        {"China inside 3°", 3.0, 18.0, 54.0, 0.001},
    };
    for (const GaussKrugerZone& zone : zones) {
        SCOPED_TRACE(zone.name);
        // One maximum over the whole grid, so a zone that misses its tolerance fails once with its
        // largest error in metres instead of once per point.
        double worst = 0.0;
        for (double latitude = zone.minLatitude; latitude <= zone.maxLatitude; latitude += 2.0) {
            // Steps of 2.0 and 0.5 add up without rounding in binary, so both end values are hit:
            // the first row runs 41 latitudes by 13 offsets, 533 points.
            for (double l = -zone.maxLongitudeOffset; l <= zone.maxLongitudeOffset; l += 0.5) {
                Plane ours{};
                projection.GetPlaneBasedGaussKrugerProjection(117.0, 117.0 + l, latitude, ours.x,
                                                              ours.y);
                worst = std::max(worst, planeGap(ours, tmerc.forward(117.0 + l, latitude)));
            }
        }
        EXPECT_LT(worst, zone.forwardTolerance);
    }
}

TEST(ProjectionProjCrossCheck, GaussKrugerInverse)
{
    const ProjOperation tmerc("+proj=tmerc +lon_0=117 +k=1 +x_0=0 +y_0=0" + kKrassovsky);
    ASSERT_TRUE(tmerc.valid());
    const CKD_Projection projection;
    for (double latitude = 0.0; latitude <= 84.0; latitude += 2.0) {
        for (double l = -3.0; l <= 3.0; l += 0.5) {
            SCOPED_TRACE(testing::Message() << latitude << ' ' << l);
            // The plane point comes from PROJ's forward, not the class's, so the truncation of the
            // forward series doesn't enter the inverse's error.
            const Plane plane = tmerc.forward(117.0 + l, latitude);
            Geographic ours{};
            projection.GetGeographicBasedGaussKrugerProjection(117.0, plane.x, plane.y,
                                                               ours.longitude, ours.latitude);
            const Geographic reference = tmerc.inverse(plane);
            EXPECT_NEAR(ours.longitude, reference.longitude, 2e-8);
            EXPECT_NEAR(ours.latitude, reference.latitude, 2e-8);
        }
    }
}

// The inverse's exponential uses the base 2.718281828, 1.7e-10 short of e:
// 1.4e-8° at 80°.
TEST(ProjectionProjCrossCheck, Mercator)
{
    const CKD_Projection projection;
    for (const double standardLatitude : {0.0, 30.0}) {
        SCOPED_TRACE(standardLatitude);
        const ProjOperation merc(
            "+proj=merc +lon_0=110 +lat_ts=" + std::to_string(standardLatitude) + kKrassovsky);
        ASSERT_TRUE(merc.valid());
        for (double latitude = -80.0; latitude <= 80.0; latitude += 10.0) {
            // The range is 110 ± 170, which stops 10° short of the meridian opposite the centre,
            // where the sign of the easting would be ambiguous.
            for (double longitude = -60.0; longitude <= 280.0; longitude += 20.0) {
                SCOPED_TRACE(testing::Message() << longitude << ' ' << latitude);
                Plane ours{};
                projection.GetPlaneBasedConformalCylindricalProjection(
                    110.0, standardLatitude, longitude, latitude, ours.x, ours.y);
                const Plane reference = merc.forward(longitude, latitude);
                EXPECT_LT(planeGap(ours, reference), 1e-6);

                Geographic back{};
                projection.GetGeographicBasedConformalCylindricalProjection(
                    110.0, standardLatitude, reference.x, reference.y, back.longitude,
                    back.latitude);
                const Geographic expected = merc.inverse(reference);
                // Longitude is proportional to the easting and needs no exponential, hence the
                // tighter limit than for latitude.
                EXPECT_LT(longitudeGap(back.longitude, expected.longitude), 1e-9);
                EXPECT_NEAR(back.latitude, expected.latitude, 2e-8);
            }
        }
    }
}

using Forward = std::function<Plane(const CKD_Projection&, double centreLongitude,
                                    double centreLatitude, double longitude, double latitude)>;
using Inverse = std::function<Geographic(const CKD_Projection&, double centreLongitude,
                                         double centreLatitude, const Plane&)>;

// One azimuthal projection in both libraries' terms: the start of PROJ's definition and the
// adapters that call the class. The test appends centre and radius to `proj`, so neither belongs
// in it.
struct AzimuthalCase
{
    const char* name;
    std::string proj;
    Forward forward;
    Inverse inverse;    // empty where the library has no inverse
    double maxDistance; // degrees from the centre
};

// Has to equal the k_0 written in the stereographic definition below; changing one alone puts the
// two planes at different scales.
constexpr double kScale = 0.9996;

// The lambdas bring methods with different argument lists under one signature: stereographic
// passes kScale, the gnomonic pair a fixed 1.0 because their PROJ definition sets no scale, and
// equidistant takes none. Gnomonic coordinates grow as the tangent of the distance and have no
// value at 90°, so those cases stop at 60°, while equidistant runs past the hemisphere to 120°.
std::vector<AzimuthalCase> azimuthalCases()
{
    return {
        {"stereographic", "+proj=stere +k_0=0.9996",
         [](const CKD_Projection& p, double l0, double b0, double l, double b) {
             Plane r{};
             p.GetPlaneBasedAzimuthalOrthomorphicProjection(l0, b0, l, b, kScale, r.x, r.y);
             return r;
         },
         [](const CKD_Projection& p, double l0, double b0, const Plane& plane) {
             Geographic g{};
             p.GetGeographicBasedAzimuthalOrthomorphicProjection(l0, b0, plane.x, plane.y, kScale,
                                                                 g.longitude, g.latitude);
             return g;
         },
         80.0},
        {"gnomonic", "+proj=gnom",
         [](const CKD_Projection& p, double l0, double b0, double l, double b) {
             Plane r{};
             p.GetPlaneBasedAzimuthalProjection(l0, b0, l, b, 1.0, r.x, r.y);
             return r;
         },
         nullptr, 60.0},
        {"oblique gnomonic on the sphere", "+proj=gnom",
         [](const CKD_Projection& p, double l0, double b0, double l, double b) {
             Plane r{};
             p.GetPlaneBasedObliqueGnomonicProjection(l0, b0, l, b, 1.0, r.x, r.y);
             return r;
         },
         nullptr, 60.0},
        {"azimuthal equidistant", "+proj=aeqd",
         [](const CKD_Projection& p, double l0, double b0, double l, double b) {
             Plane r{};
             p.GetPlaneBasedEquidistantObliqueAzimuthalProjection(l0, b0, l, b, r.x, r.y);
             return r;
         },
         [](const CKD_Projection& p, double l0, double b0, const Plane& plane) {
             Geographic g{};
             p.GetGeographicBasedEquidistantObliqueAzimuthalProjection(l0, b0, plane.x, plane.y,
                                                                       g.longitude, g.latitude);
             return g;
         },
         120.0},
    };
}

// On the sphere of radius a, the centre included, across the geographic pole
// for the polar and northern centres.
TEST(ProjectionProjCrossCheck, AzimuthalOnTheSphere)
{
    CKD_Projection sphere;
    sphere.SetFirstEccentricityEllipsoid(0.0);
    const double centreLongitude = 105.0;
    for (const AzimuthalCase& c : azimuthalCases()) {
        for (const double centreLatitude : {-20.0, 0.0, 35.0, 90.0}) {
            SCOPED_TRACE(testing::Message() << c.name << " about " << centreLatitude);
            const ProjOperation reference(
                c.proj + " +lon_0=105 +lat_0=" + std::to_string(centreLatitude) + kSphere);
            ASSERT_TRUE(reference.valid());
            double worstForward = 0.0;
            double worstInverse = 0.0;
            for (double azimuth = 0.0; azimuth < 360.0; azimuth += 22.5) {
                for (double distance = 0.0; distance <= c.maxDistance; distance += 10.0) {
                    double longitude = 0.0;
                    double latitude = 0.0;
                    // Sample points are laid out by distance and azimuth around the centre so that
                    // maxDistance bounds them directly. Both libraries then project the same
                    // longitude and latitude, so an error in this conversion would move a sample
                    // but not widen the gap.
                    sphere.GetGeographicBasedSpherical(centreLongitude, centreLatitude, distance,
                                                       azimuth, longitude, latitude);
                    const Plane expected = reference.forward(longitude, latitude);
                    worstForward = std::max(worstForward,
                                            planeGap(c.forward(sphere, centreLongitude,
                                                               centreLatitude, longitude, latitude),
                                                     expected));
                    // An empty std::function tests false, which skips the gnomonic cases. At a
                    // pole longitude has no defined value, so comparing it would mean nothing:
                    // centre 90 with distance 0 gives latitude 90 and is left to the forward
                    // check.
                    if (c.inverse && std::fabs(latitude) < 89.999) {
                        const Geographic back =
                            c.inverse(sphere, centreLongitude, centreLatitude, expected);
                        const Geographic truth = reference.inverse(expected);
                        worstInverse =
                            std::max({worstInverse, longitudeGap(back.longitude, truth.longitude),
                                      std::fabs(back.latitude - truth.latitude)});
                    }
                }
            }
            EXPECT_LT(worstForward, 1e-6);
            EXPECT_LT(worstInverse, 1e-9);
        }
    }
}

TEST(ProjectionProjCrossCheck, SansonAndMollweideOnTheSphere)
{
    const ProjOperation sinu("+proj=sinu +lon_0=105" + kSphere);
    const ProjOperation moll("+proj=moll +lon_0=105" + kSphere);
    ASSERT_TRUE(sinu.valid());
    ASSERT_TRUE(moll.valid());
    // Left at the default ellipsoid although PROJ works on a sphere here: the check passes only if
    // these methods use the major radius and ignore the eccentricity.
    const CKD_Projection projection;
    // From -89 in steps of 4 the last latitude is 87, so the poles, where the inverse can't
    // recover a longitude, aren't sampled. Longitudes span 105 ± 175, 5° short of the cut opposite
    // the centre.
    for (double latitude = -89.0; latitude <= 89.0; latitude += 4.0) {
        for (double longitude = -70.0; longitude <= 280.0; longitude += 17.5) {
            SCOPED_TRACE(testing::Message() << longitude << ' ' << latitude);
            Plane ours{};
            projection.GetPlaneBasedSansonProjection(105.0, longitude, latitude, ours.x, ours.y);
            const Plane expected = sinu.forward(longitude, latitude);
            EXPECT_LT(planeGap(ours, expected), 1e-6);

            Geographic back{};
            // This inverse hands back latitude first and longitude second, the reverse of the
            // other inverses used here.
            projection.GetGeographicBasedSansonProjection(105.0, expected.x, expected.y,
                                                          back.latitude, back.longitude);
            const Geographic truth = sinu.inverse(expected);
            EXPECT_LT(longitudeGap(back.longitude, truth.longitude), 1e-9);
            EXPECT_NEAR(back.latitude, truth.latitude, 1e-9);

            // Both iterate for θ; PROJ stops at a looser tolerance.
            projection.GetPlaneBasedMollweideProjection(105.0, longitude, latitude, ours.x, ours.y);
            EXPECT_LT(planeGap(ours, moll.forward(longitude, latitude)), 1e-6);
        }
    }
}

} // namespace
