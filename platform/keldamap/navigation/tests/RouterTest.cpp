#include "keldamap/navigation/Router.h"

#include "TestNetworks.h"
#include "keldamap/navigation/Landmarks.h"
#include "keldamap/navigation/testing/GridGraph.h"
#include "keldamap/navigation/testing/ReferenceCheck.h"

#include <cmath>
#include <gtest/gtest.h>
#include <random>

using namespace kelda;
using namespace kelda::testing;

namespace {

bool HasClass(const Route& r, FeatureClass cls)
{
    for (const RouteSpan& s : r.spans)
        if (s.roadClass == cls)
            return true;
    return false;
}

TEST(Router, RespectsOneWayRoads)
{
    // A square whose west side may only be driven southwards.
    SheetBuilder b = Sheet();
    b.addRoad(FeatureClass::Residential, {At(0, 0), At(1000, 0)}, "南路");
    b.addRoad(FeatureClass::Residential, {At(1000, 0), At(1000, 1000)}, "东路");
    b.addRoad(FeatureClass::Residential, {At(1000, 1000), At(0, 1000)}, "北路");
    b.addRoad(FeatureClass::Residential, {At(0, 1000), At(0, 0)}, "西路", kOneWayForward);
    const RoadNetwork net = NetworkOf(b);

    Route north, south;
    ASSERT_TRUE(Plan(net, {At(0, 10), At(0, 990)}, RoutePreference::Distance, north));
    ASSERT_TRUE(Plan(net, {At(0, 990), At(0, 10)}, RoutePreference::Distance, south));
    EXPECT_NEAR(south.lengthM(), 980, 2);
    // Northwards only the long way round: down to the corner, round the square, down again.
    EXPECT_NEAR(north.lengthM(), 3020, 5);
}

TEST(Router, PassesViaPointsInTheirOrder)
{
    SheetBuilder b = Sheet();
    b.addRoad(FeatureClass::Residential, {At(0, 0), At(1500, 0), At(3000, 0)}, "长街");
    const RoadNetwork net = NetworkOf(b);
    Route route;
    ASSERT_TRUE(Plan(net, {At(0, 0), At(2000, 5), At(1000, 5), At(3000, 0)},
                     RoutePreference::Distance, route));
    EXPECT_NEAR(route.lengthM(), 5000, 5);
    ASSERT_EQ(route.stops.size(), 4u);
    EXPECT_NEAR(route.alongOf(route.stops[1]), 2000, 3);
    EXPECT_NEAR(route.alongOf(route.stops[2]), 3000, 3);
    // Leaving each via point the way the route came means turning round there.
    int viaCodes = 0, turnRounds = 0;
    for (const Maneuver& m : route.maneuvers) {
        viaCodes += m.turnCode == kTurnViaPoint;
        turnRounds += m.turnCode == kTurnTurnRound;
    }
    EXPECT_EQ(viaCodes, 2);
    EXPECT_EQ(turnRounds, 2);
    EXPECT_EQ(route.maneuvers.back().turnCode, kTurnDestination);
}

TEST(Router, DistanceAndTimePreferencesChooseDifferentRoads)
{
    // A 2 km street straight across, or a 2.6 km expressway loop around it.
    SheetBuilder b = Sheet();
    b.addRoad(FeatureClass::Residential, {At(0, 0), At(2000, 0)}, "小街");
    b.addRoad(FeatureClass::Motorway, {At(0, 0), At(0, -300), At(2000, -300), At(2000, 0)}, "环路");
    const RoadNetwork net = NetworkOf(b);
    Route shortest, fastest;
    ASSERT_TRUE(Plan(net, {At(0, 0), At(2000, 0)}, RoutePreference::Distance, shortest));
    ASSERT_TRUE(Plan(net, {At(0, 0), At(2000, 0)}, RoutePreference::Time, fastest));
    EXPECT_NEAR(shortest.lengthM(), 2000, 3);
    EXPECT_NEAR(fastest.lengthM(), 2600, 5);
    EXPECT_FALSE(HasClass(shortest, FeatureClass::Motorway));
    EXPECT_TRUE(HasClass(fastest, FeatureClass::Motorway));
    EXPECT_LT(fastest.timeS(), shortest.timeS());
}

int Turns(const Route& r)
{
    int turns = 0;
    for (const Maneuver& m : r.maneuvers)
        turns += m.turnCode != kTurnDestination && m.turnCode != kTurnViaPoint;
    return turns;
}

TEST(Router, FastestRoutesKeepToTheMainRoadRatherThanZigZag)
{
    // A slow shopping street straight across, and a loop through faster side streets that
    // leaves it with a left turn, bends along it and comes back with another.
    SheetBuilder b = Sheet();
    b.addRoad(FeatureClass::Secondary, {At(0, 0), At(200, 0), At(1000, 0), At(1200, 0)}, "商业街",
              0, 30);
    b.addRoad(FeatureClass::Residential, {At(200, 0), At(200, 100), At(1000, 100), At(1000, 0)},
              "后街", 0, 40);
    const RoadNetwork net = NetworkOf(b);

    Route fastest, loop;
    ASSERT_TRUE(Plan(net, {At(0, 0), At(1200, 0)}, RoutePreference::Time, fastest));
    ASSERT_TRUE(Plan(net, {At(0, 0), At(600, 100), At(1200, 0)}, RoutePreference::Time, loop));
    // On the roads alone the loop is six seconds quicker; its two left turns cost more.
    EXPECT_NEAR(loop.timeS(), 138, 1);
    EXPECT_NEAR(fastest.timeS(), 144, 1);
    EXPECT_NEAR(fastest.lengthM(), 1200, 2);
    EXPECT_EQ(Turns(fastest), 0);
    EXPECT_EQ(Turns(loop), 2);
}

TEST(Router, RefusesUnreachableDestinations)
{
    SheetBuilder b = Sheet();
    // A one-way street into a dead end, beside a street it never joins.
    b.addRoad(FeatureClass::Residential, {At(0, 0), At(1000, 0)}, "单行路", kOneWayForward);
    b.addRoad(FeatureClass::Residential, {At(0, 0), At(0, 1000)}, "支路");
    b.addRoad(FeatureClass::Residential, {At(5000, 0), At(6000, 0)}, "孤路");
    const RoadNetwork net = NetworkOf(b);
    Route route;
    EXPECT_FALSE(Plan(net, {At(500, 0), At(0, 800)}, RoutePreference::Distance, route));
    EXPECT_FALSE(Plan(net, {At(0, 800), At(5500, 0)}, RoutePreference::Time, route));
    EXPECT_TRUE(Plan(net, {At(0, 800), At(500, 0)}, RoutePreference::Distance, route));
}

GeoBox BoxOf(double west, double south, double east, double north)
{
    return {At(west, south).lon, At(west, south).lat, At(east, north).lon, At(east, north).lat};
}

TEST(Router, JoinsNeighbouringSheetsWithinAMetre)
{
    struct Case
    {
        double gapM;
        bool joined;
    } cases[] = {{0, true}, {0.7, true}, {3, false}};
    for (const Case& c : cases) {
        SheetBuilder west(1, 1), east(2, 1);
        west.setBounds(BoxOf(-1000, -1000, 0, 1000));
        east.setBounds(BoxOf(0, -1000, 1000, 1000));
        west.addRoad(FeatureClass::Primary, {At(-800, 0), At(0, 0)}, "跨界路");
        east.addRoad(FeatureClass::Primary, {At(c.gapM, 0), At(800, 0)}, "跨界路");
        const SheetContent a = west.build(), z = east.build();
        RoadNetwork net;
        net.buildLayered({{std::make_shared<const RoadGraphSheet>(a.roads), SheetCoverage::of(a)},
                          {std::make_shared<const RoadGraphSheet>(z.roads), SheetCoverage::of(z)}});
        EXPECT_EQ(net.nodeCount(), c.joined ? 3u : 4u) << c.gapM;
        Route route;
        EXPECT_EQ(Plan(net, {At(-700, 0), At(700, 0)}, RoutePreference::Distance, route), c.joined)
            << c.gapM;
    }
}

TEST(Router, TheMoreDetailedSheetWinsInsideItsCoverage)
{
    // An overview road runs on top of a detailed sheet's copy of it, half a metre aside, and on
    // beyond the detailed sheet's edges.
    SheetBuilder overview(1000, 1), city(1101, 1);
    overview.setBounds(BoxOf(-5000, -5000, 5000, 5000));
    city.setBounds(BoxOf(0, -500, 1000, 500));
    overview.addRoad(FeatureClass::Trunk, {At(-2000, 0.5), At(3000, 0.5)}, "国道");
    city.addRoad(FeatureClass::Trunk, {At(0, 0), At(500, 0), At(1000, 0)}, "城内路");
    city.addRoad(FeatureClass::Residential, {At(500, 0), At(500, 400)}, "小街");
    const SheetContent o = overview.build(), c = city.build();
    // Sheets without land areas cover their bounds.
    EXPECT_NEAR(SheetCoverage::of(c).areaKm2(), 1.0, 0.01);
    EXPECT_NEAR(SheetCoverage::of(o).areaKm2(), 100.0, 0.5);
    RoadNetwork net;
    net.buildLayered({{std::make_shared<const RoadGraphSheet>(o.roads), SheetCoverage::of(o)},
                      {std::make_shared<const RoadGraphSheet>(c.roads), SheetCoverage::of(c)}});

    // One network: no overview edge is left inside the city, and the city's ends join the
    // overview where it is cut.
    EXPECT_EQ(net.componentEdges(0), net.edgeCount());
    for (std::uint32_t e = 0; e < net.edgeCount(); ++e) {
        const GeoPoint mid = net.pointAlong(e, net.edge(e).geometryM / 2);
        if (EastOf(mid) > 1 && EastOf(mid) < 999) {
            EXPECT_NE(net.name(net.edge(e).name), "国道");
        }
    }
    Route route;
    ASSERT_TRUE(Plan(net, {At(-1500, 0), At(500, 300)}, RoutePreference::Distance, route));
    EXPECT_NEAR(route.lengthM(), 2300, 2);
    ASSERT_TRUE(Plan(net, {At(500, 300), At(2500, 0)}, RoutePreference::Time, route));
    EXPECT_NEAR(route.lengthM(), 2300, 2);
}

TEST(Router, CutEndsMeetTheDetailedSheetsRoadsAcrossAGap)
{
    // The overview road is cut at the city's west and east edges; the city's own road reaches
    // those edges `gapM` further north, one-way eastwards in the last case.
    struct Case
    {
        double gapM;
        std::uint8_t flags;
        bool westToCity, cityToWest;
    } cases[] = {{40, 0, true, true},
                 {250, 0, true, true},
                 {400, 0, false, false},
                 {40, kOneWayForward, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gapM);
        SheetBuilder overview(1000, 1), city(1101, 1);
        overview.setBounds(BoxOf(-5000, -5000, 5000, 5000));
        city.setBounds(BoxOf(0, -500, 1000, 500));
        overview.addRoad(FeatureClass::Trunk, {At(-2000, 0), At(3000, 0)}, "国道");
        city.addRoad(FeatureClass::Residential, {At(0, c.gapM), At(1000, c.gapM)}, "城内路",
                     c.flags);
        const SheetContent o = overview.build(), z = city.build();
        RoadNetwork net;
        net.buildLayered({{std::make_shared<const RoadGraphSheet>(o.roads), SheetCoverage::of(o)},
                          {std::make_shared<const RoadGraphSheet>(z.roads), SheetCoverage::of(z)}});

        Route route;
        const GeoPoint west = At(-1500, 0), inCity = At(500, c.gapM), east = At(2500, 0);
        ASSERT_EQ(Plan(net, {west, inCity}, RoutePreference::Distance, route), c.westToCity);
        EXPECT_EQ(Plan(net, {inCity, west}, RoutePreference::Time, route), c.cityToWest);
        if (!c.westToCity)
            continue;
        // Over a connector of the real distance: the costs stay exact.
        ASSERT_TRUE(Plan(net, {west, east}, RoutePreference::Distance, route));
        EXPECT_NEAR(route.lengthM(), 4000 + 2 * c.gapM, 1);
        int connectors = 0;
        for (std::uint32_t e = 0; e < net.edgeCount(); ++e) {
            const NetworkEdge& edge = net.edge(e);
            if (std::fabs(EastOf(net.node(edge.from)) - EastOf(net.node(edge.to))) > 1)
                continue;
            ++connectors;
            EXPECT_NEAR(edge.lengthM, c.gapM, 0.5);
            EXPECT_EQ(edge.name, kNoString);
            EXPECT_EQ(edge.roadClass, FeatureClass::Residential);
        }
        EXPECT_EQ(connectors, 2);
    }
}

TEST(Router, SnapsToTheNearestRoadOfTheMainNetwork)
{
    SheetBuilder b = Sheet();
    for (int i = 0; i < 8; ++i) {
        b.addRoad(FeatureClass::Residential, {At(0, i * 100.0), At(700, i * 100.0)});
        b.addRoad(FeatureClass::Residential, {At(i * 100.0, 0), At(i * 100.0, 700)});
    }
    // A lone stub, nearer to the point than any street of the grid.
    b.addRoad(FeatureClass::Service, {At(340, 730), At(360, 730)});
    const RoadNetwork net = NetworkOf(b);

    const RoadPosition onGrid = net.snap(At(350, 740), 500);
    ASSERT_TRUE(onGrid.valid());
    EXPECT_NEAR(NorthOf(onGrid.point), 700, 1);
    EXPECT_NEAR(onGrid.distanceM, 40, 1);
    EXPECT_NEAR(EastOf(onGrid.point), 350, 1);

    EXPECT_FALSE(net.snap(At(350, 5000), 3000).valid());
    EXPECT_TRUE(net.snap(At(350, 5000), 5000).valid());
}

TEST(Router, CostsMatchAPlainDijkstraOnTheSheetsGeometry)
{
    const RoadGraphSheet graph = MakeGridGraph(30, 30, 150, 11);
    const ReferenceComparison c = CompareWithReference(graph, 150, 5);
    EXPECT_EQ(c.mismatches, 0) << c.firstMismatch;
    EXPECT_GT(c.compared, 500);
}

} // namespace
