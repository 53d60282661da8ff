// The generated bench networks, snapping through the per-sheet grids, and the network's use of
// the sheets' own points.

#include "TestNetworks.h"
#include "keldamap/navigation/Router.h"
#include "keldamap/navigation/testing/RoadHierarchyGraph.h"
#include "sheet/GeoMath.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <set>

namespace kelda {
namespace {

constexpr std::size_t kEdges = 30000;

// The same seed and edge count must give the same roads, so the figures checked below are
// repeatable. The sheet is shared because a RoadNetwork holds on to the sheets it is built from.
std::shared_ptr<const RoadGraphSheet> Generated(std::uint32_t seed, std::size_t edges = kEdges)
{
    return std::make_shared<const RoadGraphSheet>(testing::MakeRoadHierarchyGraph(edges, seed));
}

// An edge stores only its inner points, as a run in the sheet's common shapes array; the end
// points come from its two nodes. An edge with shapeCount 0 therefore gives a straight line of two
// points.
std::vector<GeoPoint> SheetGeometry(const RoadGraphSheet& g, const RoadEdge& e)
{
    std::vector<GeoPoint> line{g.nodes[e.from].position};
    line.insert(line.end(), g.shapes.begin() + e.firstShape,
                g.shapes.begin() + e.firstShape + e.shapeCount);
    line.push_back(g.nodes[e.to].position);
    return line;
}

TEST(RoadHierarchyGraph, SameSeedSameRoadsAnotherSeedOthers)
{
    const auto a = Generated(3), b = Generated(3), c = Generated(4);
    // Fatal checks, because the loops below index both sheets with the same i.
    ASSERT_EQ(a->edges.size(), b->edges.size());
    ASSERT_EQ(a->shapes.size(), b->shapes.size());
    for (std::size_t i = 0; i < a->nodes.size(); ++i)
        ASSERT_EQ(a->nodes[i].position, b->nodes[i].position);
    for (std::size_t i = 0; i < a->edges.size(); ++i) {
        ASSERT_EQ(SheetGeometry(*a, a->edges[i]), SheetGeometry(*b, b->edges[i]));
        ASSERT_EQ(a->edges[i].flags, b->edges[i].flags);
        ASSERT_EQ(a->edges[i].lengthDecimetres, b->edges[i].lengthDecimetres);
    }
    EXPECT_NE(a->nodes[1].position, c->nodes[1].position);
}

TEST(RoadHierarchyGraph, ShapedLikeARegionsRoads)
{
    const auto g = Generated(3);
    EXPECT_NEAR(double(g->edges.size()), double(kEdges), 0.05 * kEdges);

    std::map<FeatureClass, std::size_t> byClass;
    std::size_t oneWayForward = 0, oneWayBackward = 0, motorwayForward = 0, motorwayBackward = 0;
    // Counts edge ends per node, so a node with degree 1 is a dead end and an edge that returns to
    // its own node adds two.
    std::vector<int> degree(g->nodes.size(), 0);
    for (const RoadEdge& e : g->edges) {
        ++byClass[e.roadClass];
        // The comparison with 0 turns the masked bit into true or false, so an edge adds one at
        // most, whatever the value of the flag.
        oneWayForward += (e.flags & kOneWayForward) != 0;
        oneWayBackward += (e.flags & kOneWayBackward) != 0;
        if (e.roadClass == FeatureClass::Motorway) {
            motorwayForward += (e.flags & kOneWayForward) != 0;
            motorwayBackward += (e.flags & kOneWayBackward) != 0;
        }
        ++degree[e.from];
        ++degree[e.to];
    }
    const double n = double(g->edges.size());
    // A sparse fast network over main roads over dense local streets.
    EXPECT_GT(byClass[FeatureClass::Motorway], 0u);
    EXPECT_LT(byClass[FeatureClass::Motorway] / n, 0.01);
    const double main = double(byClass[FeatureClass::Trunk] + byClass[FeatureClass::Primary]);
    EXPECT_GT(main / n, 0.1);
    EXPECT_LT(main / n, 0.3);
    EXPECT_GT(byClass[FeatureClass::Residential] / n, 0.5);
    EXPECT_GT(byClass[FeatureClass::Secondary], 0u); // the ramps
    // Expressways are one-way pairs; local streets are partly one-way.
    EXPECT_EQ(motorwayForward, byClass[FeatureClass::Motorway] / 2);
    EXPECT_EQ(motorwayBackward, byClass[FeatureClass::Motorway] / 2);
    // Expressway edges carry one one-way flag each, as the two checks above require, so taking off
    // their count leaves the one-way edges of the other classes. These must exceed 5 percent of
    // all edges, about 1500 of 30000.
    EXPECT_GT(oneWayForward + oneWayBackward - byClass[FeatureClass::Motorway], 0.05 * n);
    const auto deadEnds = std::count(degree.begin(), degree.end(), 1);
    EXPECT_GT(double(deadEnds), 0.02 * double(g->nodes.size()));

    // One network in all but a few fragments, and routable between its far corners both ways.
    RoadNetwork net;
    net.build({g});
    // Later steps lean on this share: random edges are drawn until both lie in the largest
    // component, which is quick only while that component holds nearly everything.
    EXPECT_GT(net.componentEdges(net.largestComponent()), 0.98 * double(net.edgeCount()));
    Router router(net);
    std::mt19937 rng(9);
    // Both bounds are inclusive, hence the minus one. The fixed generator seed makes the pairs the
    // same on each run.
    std::uniform_int_distribution<std::uint32_t> pick(0, std::uint32_t(net.edgeCount() - 1));
    int routed = 0, tried = 0;
    while (tried < 40) {
        const std::uint32_t a = pick(rng), b = pick(rng);
        if (net.componentOf(a) != net.largestComponent() ||
            net.componentOf(b) != net.largestComponent())
            continue;
        // Counted only after the component check, so 40 real attempts are made however many pairs
        // were thrown away.
        ++tried;
        // Both positions are set by hand at the from node of their edge, so snapping has no part
        // in the result.
        RoadPosition from{a, 0, net.node(net.edge(a).from), 0};
        RoadPosition to{b, 0, net.node(net.edge(b).from), 0};
        RouteLeg leg;
        routed += router.route(from, to, RoutePreference::Time, leg);
    }
    // Two of the 40 pairs may stay without a route before the test fails.
    EXPECT_GE(routed, 38);
}

// Snapping as a plain scan over every segment, with the same rules: the nearest road within
// reach of a part of at least 50 edges (or of the largest part, if smaller), else the nearest
// road within reach.
RoadPosition ScanSnap(const RoadNetwork& net, GeoPoint p, double maxMetres)
{
    constexpr double kMetresPerUnit = kEarthMeanRadiusMetres * kPi / 180 / kUnitsPerDegree;
    // One cosine, taken at the latitude of p, serves the whole scan: the ground is treated as flat
    // around p, with east-west distances shrunk by that factor.
    const double cosLat = std::cos(UnitsToDegrees(p.lat) * kPi / 180);
    // A network whose largest part has only 12 edges lowers the bar to 12, so at least one part
    // always qualifies.
    const std::uint32_t bigEnough = std::min(50u, net.componentEdges(net.largestComponent()));
    struct Best
    {
        double d = std::numeric_limits<double>::infinity();
        std::uint32_t edge = kNoEdge;
        GeoPoint point;
    } best, any;
    // Reused for each edge, so the scan need not allocate a new line every time.
    std::vector<GeoPoint> line;
    for (std::uint32_t e = 0; e < net.edgeCount(); ++e) {
        net.edgeGeometry(e, line);
        for (std::size_t i = 0; i + 1 < line.size(); ++i) {
            // The point p is the origin here, and a is the start of the segment seen from it.
            // Converting to double before subtracting keeps the difference of two 32-bit
            // coordinates from overflowing.
            const double ax = (double(line[i].lon) - p.lon) * kMetresPerUnit * cosLat;
            const double ay = (double(line[i].lat) - p.lat) * kMetresPerUnit;
            const double dx = (double(line[i + 1].lon) - line[i].lon) * kMetresPerUnit * cosLat;
            const double dy = (double(line[i + 1].lat) - line[i].lat) * kMetresPerUnit;
            const double len2 = dx * dx + dy * dy;
            // Position of the nearest point along the segment, held between its ends. With a =
            // (-30, 40) and a segment of (100, 0), t = 3000 / 10000 = 0.3 and the distance is
            // hypot(0, 40) = 40 m. A segment of zero length takes t = 0 instead of dividing by
            // zero.
            const double t = len2 > 0 ? std::clamp(-(ax * dx + ay * dy) / len2, 0.0, 1.0) : 0.0;
            const double d = std::hypot(ax + t * dx, ay + t * dy);
            const GeoPoint at{static_cast<std::int32_t>(std::lround(
                                  line[i].lon + (double(line[i + 1].lon) - line[i].lon) * t)),
                              static_cast<std::int32_t>(std::lround(
                                  line[i].lat + (double(line[i + 1].lat) - line[i].lat) * t))};
            // A road at exactly maxMetres still counts as within reach.
            if (d > maxMetres)
                continue;
            // The strict comparison keeps the first of several equally near edges, as happens
            // where roads share a node.
            if (d < any.d)
                any = {d, e, at};
            if (net.componentEdges(net.componentOf(e)) >= bigEnough && d < best.d)
                best = {d, e, at};
        }
    }
    const Best& chosen = best.edge != kNoEdge ? best : any;
    // Stays in its default state when nothing was in reach, and the caller compares that through
    // valid().
    RoadPosition pos;
    if (chosen.edge != kNoEdge) {
        pos.edge = chosen.edge;
        pos.point = chosen.point;
        pos.distanceM = chosen.d;
    }
    return pos;
}

TEST(RoadNetworkSnap, GridsPerSheetAgreeWithAScanOfEverySegment)
{
    // The generated region, a small island of streets off its corner (a fragment) and a long
    // road far away in a sheet of its own: grids of very different sizes.
    const auto region = Generated(5, 12000);
    GeoBox box;
    for (const RoadNode& n : region->nodes)
        box.extend(n.position);
    // Metres east and north of the region's south-west corner.
    const double metresPerUnit = kEarthMeanRadiusMetres * kPi / 180 / kUnitsPerDegree;
    const double cosLat = std::cos(UnitsToDegrees(box.minLat) * kPi / 180);
    // Takes metres and truncates to whole units. The east scale is that of the southern edge of
    // the box, so offsets are less exact further north or south.
    auto at = [&](double east, double north) {
        return GeoPoint{box.minLon + std::int32_t(east / (metresPerUnit * cosLat)),
                        box.minLat + std::int32_t(north / metresPerUnit)};
    };
    SheetBuilder island(1, 2);
    // Six streets of 100 m laid end to end, from 900 m to 300 m west of the corner and 900 m south
    // of it. Six edges are far below the 50 that make a part big enough.
    for (int i = 0; i < 6; ++i)
        island.addRoad(FeatureClass::Residential,
                       {at(-900 + 100 * i, -900), at(-800 + 100 * i, -900)}, "岛");
    SheetBuilder far(1, 3);
    // The middle of this line is (15000, -50000), which is the point tried for it below.
    far.addRoad(FeatureClass::Trunk, {at(0, -40000), at(30000, -60000)}, "远");
    const SheetContent islandSheet = island.build(), farSheet = far.build();
    RoadNetwork net;
    net.build({region, std::make_shared<const RoadGraphSheet>(islandSheet.roads),
               std::make_shared<const RoadGraphSheet>(farSheet.roads)});

    std::mt19937 rng(21);
    std::uniform_int_distribution<std::int32_t> lon(box.minLon - 20000, box.maxLon + 20000);
    std::uniform_int_distribution<std::int32_t> lat(box.minLat - 20000, box.maxLat + 20000);
    std::vector<GeoPoint> points;
    for (int i = 0; i < 200; ++i)
        points.push_back({lon(rng), lat(rng)});
    // This point is 20 m from the island and at least hypot(750, 880), about 1156 m, from the
    // region. A reach of 150 m must therefore fall back on the island, while 3000 m must choose
    // the region.
    points.push_back(at(-750, -880));     // on the island, the region in reach
    points.push_back(at(15000, -50000));  // on the far road
    points.push_back(at(-40000, -90000)); // nothing in reach
    int valid = 0;
    for (GeoPoint p : points)
        for (double reach : {150.0, 3000.0}) {
            const RoadPosition got = net.snap(p, reach), want = ScanSnap(net, p, reach);
            ASSERT_EQ(got.valid(), want.valid());
            if (!got.valid())
                continue;
            ++valid;
            // Distance and point are compared but not the edge: where several roads meet, the
            // grids and the scan may name different edges for the same place.
            EXPECT_NEAR(got.distanceM, want.distanceM, 1e-9);
            EXPECT_EQ(got.point, want.point);
        }
    // Keeps the test from passing on misses alone; 203 points with two reaches allow at most 406
    // hits.
    EXPECT_GT(valid, 150);
    // The island is skipped for the region's roads within reach.
    const RoadPosition onIsland = net.snap(at(-750, -880), 3000);
    ASSERT_TRUE(onIsland.valid());
    EXPECT_EQ(net.componentOf(onIsland.edge), net.largestComponent());
}

TEST(RoadNetworkShapes, RoutesRunOverTheSheetsOwnPoints)
{
    auto sheet = Generated(6);
    // A plain pointer that owns nothing. Once the shared pointer is reset below, it stays usable
    // only because the network still holds the sheet, so net must outlive its last use.
    const RoadGraphSheet* g = sheet.get();
    RoadNetwork net;
    net.build({sheet});
    sheet.reset(); // the network keeps the sheet it points into

    // With a single sheet the edges must also keep their order, since the loop below matches
    // network edge e with sheet edge e.
    ASSERT_EQ(net.edgeCount(), g->edges.size());
    std::vector<GeoPoint> line;
    for (std::uint32_t e = 0; e < net.edgeCount(); ++e) {
        net.edgeGeometry(e, line);
        ASSERT_EQ(line, SheetGeometry(*g, g->edges[e]));
    }

    // Exact integer coordinates are the key, so a route point moved by a single unit would not be
    // found.
    std::set<std::pair<std::int32_t, std::int32_t>> sheetPoints;
    for (const RoadNode& n : g->nodes)
        sheetPoints.insert({n.position.lon, n.position.lat});
    for (GeoPoint p : g->shapes)
        sheetPoints.insert({p.lon, p.lat});
    Route route;
    ASSERT_TRUE(testing::Plan(net, {g->nodes[5].position, g->nodes[g->nodes.size() / 2].position},
                              RoutePreference::Time, route));
    ASSERT_GT(route.points.size(), 20u);
    // The first and last points are left out: there the route joins and leaves the network, which
    // can be anywhere along an edge.
    for (std::size_t i = 1; i + 1 < route.points.size(); ++i)
        EXPECT_TRUE(sheetPoints.count({route.points[i].lon, route.points[i].lat})) << "point " << i;
}

} // namespace
} // namespace kelda
