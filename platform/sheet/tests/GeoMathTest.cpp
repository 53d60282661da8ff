/*
 * Checks the geometry helpers with tables of hand-computed cases: ring crossings, segment
 * clipping, coordinate validity and distance on the sphere. Most tests loop over a local Case
 * array and print the case's label or input on failure, so a new case needs only a new row. Ring
 * coordinates are small plain integers, which keeps points exactly on edges and vertices testable.
 */
#include "sheet/GeoMath.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

using namespace kelda;

namespace {

using Ring = std::vector<GeoPoint>;

// Even-odd over all rings, as areas are filled.
bool Inside(const std::vector<Ring>& rings, GeoPoint p)
{
    bool inside = false;
    // Each ring that holds the point flips the result, so a point in both outline and hole ends up
    // outside, whatever the order of the rings.
    for (const Ring& ring : rings)
        inside ^= OddRingCrossings(ring.data(), ring.size(), p);
    return inside;
}

Ring Square(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

} // namespace

TEST(GeoMath, RingTestFollowsTheEvenOddRuleWithHolesAndBoundaries)
{
    const std::vector<Ring> square{Square(0, 0, 10, 10)};
    const std::vector<Ring> holed{Square(0, 0, 10, 10), Square(3, 3, 7, 7)};
    const std::vector<Ring> triangle{{{0, 0}, {10, 0}, {0, 10}}};
    struct Case
    {
        const char* what;
        // A reference, so the ring lists above must outlive the case table.
        const std::vector<Ring>& rings;
        GeoPoint p;
        bool inside;
    };
    // The expected values describe half-open rings: west and south edges belong to the ring, east
    // and north edges do not. That is why the hole's west edge counts as hole and is therefore
    // outside the area. The triangle's slanted edge passes x = 5 at y = 5, between the probes at 4
    // and 6.
    const Case cases[] = {
        {"centre", square, {5, 5}, true},
        {"east of it", square, {15, 5}, false},
        {"level with a vertex, west of it", square, {-5, 0}, false},
        {"west edge", square, {0, 5}, true},
        {"south edge", square, {5, 0}, true},
        {"east edge", square, {10, 5}, false},
        {"north edge", square, {5, 10}, false},
        {"south-west vertex", square, {0, 0}, true},
        {"north-east vertex", square, {10, 10}, false},
        {"in the hole", holed, {5, 5}, false},
        {"between hole and outline", holed, {1, 1}, true},
        {"on the hole's west edge", holed, {3, 5}, false},
        {"below the slanted edge", triangle, {4, 5}, true},
        {"above the slanted edge", triangle, {6, 5}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Inside(c.rings, c.p), c.inside) << c.what;

    // An empty vector's data() may be null, so this also covers a null pointer with a count of
    // zero.
    const Ring none;
    EXPECT_FALSE(OddRingCrossings(none.data(), 0, GeoPoint{0, 0})) << "an empty ring holds nothing";
}

TEST(GeoMath, NeighbouringRingsShareTheirBorderWithoutGapOrOverlap)
{
    const Ring west = Square(0, 0, 10, 10), east = Square(10, 0, 20, 10);
    for (std::int32_t y = 0; y <= 10; ++y)
        for (std::int32_t x = 0; x <= 20; ++x) {
            const GeoPoint p{x, y};
            // Adding the two results tells a gap (0) from an overlap (2). On the shared line x =
            // 10 only the east square may claim the point.
            const int holders = OddRingCrossings(west.data(), west.size(), p) +
                                OddRingCrossings(east.data(), east.size(), p);
            // The north border and the far east edge belong to neither.
            EXPECT_EQ(holders, y < 10 && x < 20 ? 1 : 0) << x << "," << y;
        }
}

TEST(GeoMath, ClipSegmentKeepsThePartInsideTheRectangle)
{
    struct Case
    {
        const char* what;
        double ax, ay, bx, by;
        bool kept;
        double t0, t1;
        // A side is expected only where the rectangle shortens the segment; an end that already
        // lies inside or on the edge gives -1.
        int enter, leave; // the sides that cut the segment, -1 for none
    };
    // The rectangle is [0, 10] x [0, 10]; sides 0 west, 1 east, 2 south, 3 north.
    const Case cases[] = {
        {"inside", 2, 2, 8, 8, true, 0, 1, -1, -1},
        {"across", -5, 5, 15, 5, true, 0.25, 0.75, 0, 1},
        {"leaving", 5, 5, 5, 20, true, 0, 1.0 / 3, -1, 3},
        {"entering from the north", 5, 20, 5, 5, true, 2.0 / 3, 1, 3, -1},
        {"diagonal through corners", -10, -10, 20, 20, true, 1.0 / 3, 2.0 / 3, 0, 1},
        {"starting on the edge", 0, 5, 5, 5, true, 0, 1, -1, -1},
        {"parallel outside", -5, 12, 15, 12, false, 0, 0, -1, -1},
        {"passing the corner", -5, 4, 4, -5, false, 0, 0, -1, -1},
        {"along the edge", 0, -5, 0, 15, true, 0.25, 0.75, 2, 3},
        {"a point inside", 4, 4, 4, 4, true, 0, 1, -1, -1},
        {"a point outside", 11, 4, 11, 4, false, 0, 0, -1, -1},
    };
    for (const Case& c : cases) {
        // Starting at -1, outside the valid range 0 to 1, makes an output that was never written
        // fail the comparisons.
        double t0 = -1, t1 = -1;
        ClipSides sides;
        EXPECT_EQ(ClipSegment(c.ax, c.ay, c.bx, c.by, 0, 0, 10, 10, t0, t1, &sides), c.kept)
            << c.what;
        // For a rejected segment only the return value is tested, not the other outputs.
        if (!c.kept)
            continue;
        // Thirds have no exact binary form, so the comparison allows the few units of rounding
        // that EXPECT_DOUBLE_EQ accepts.
        EXPECT_DOUBLE_EQ(t0, c.t0) << c.what;
        EXPECT_DOUBLE_EQ(t1, c.t1) << c.what;
        EXPECT_EQ(sides.enter, c.enter) << c.what;
        EXPECT_EQ(sides.leave, c.leave) << c.what;
    }
}

TEST(GeoMath, ValidPositionsAreFiniteAndOnTheGlobeOrTheMap)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        double lon, lat;
        bool globe, map;
    };
    // The map's range is narrower in latitude than the globe's: 85 is accepted by both, 89 by the
    // globe alone. Limits themselves are valid, and NaN or infinity in either coordinate fails
    // both checks.
    const Case cases[] = {
        {116.4, 39.9, true, true}, {180, 85, true, true},   {-180, -85, true, true},
        {0, 89, true, false},      {0, -90, true, false},   {180.001, 0, false, false},
        {0, 90.5, false, false},   {nan, 0, false, false},  {0, nan, false, false},
        {inf, 0, false, false},    {0, -inf, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ValidLonLat(c.lon, c.lat), c.globe) << c.lon << "," << c.lat;
        EXPECT_EQ(ValidMapLonLat(c.lon, c.lat), c.map) << c.lon << "," << c.lat;
    }
}

TEST(GeoMath, OneDegreeOfMeridianOnTheMeanSphere)
{
    EXPECT_NEAR(kMetresPerDegree, 111195.08, 0.01);
    // Only the latitude changes, so the path follows a meridian and its length does not depend on
    // how far north it lies.
    EXPECT_NEAR(DistanceMetres(116, 39, 116, 40), kMetresPerDegree, 1e-6);
    EXPECT_DOUBLE_EQ(kRadiansPerDegree * 180, kPi);
}
