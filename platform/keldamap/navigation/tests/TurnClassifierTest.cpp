/*
 * Checks how junctions become turn codes, first on bare shapes and then on planned routes. The
 * table test feeds ClassifyJunction() with angles, road roles and flags, and another test covers
 * how RoleOf() picks those roles. The JunctionRoutes fixture lays out a crossing, a fork and a
 * tunnel, and its codes() helper plans a route, returns the maneuver codes and keeps the route for
 * later checks. The last test builds a road book from that kept route.
 */
#include "keldamap/navigation/TurnClassifier.h"

#include "TestNetworks.h"
#include "keldamap/navigation/RoadBook.h"

#include <gtest/gtest.h>

using namespace kelda;
using namespace kelda::testing;

namespace {

TEST(TurnClassifier, CodesForJunctionShapes)
{
    using R = RoadRole;
    struct Case
    {
        const char* what;
        // The first number is the turn in degrees, negative to the left and positive to the right,
        // with 0 straight on; the list holds the angles of the other ways out. The last flag says
        // that the road name changes.
        JunctionShape shape;
        int code;
    };
    // Neighbouring cases pin down the limits. A turn of 140 is still a right turn while 160 is a
    // U-turn, and exactly 180 counts as a U-turn to the left. Slight angles depend on the other
    // branch: 15 against -10 bears right, but 2 against 20 on a main road is no maneuver. A bend
    // of 95 with no other way is announced when the name changes and not otherwise. Going from
    // main to side at 20 enters the side road, but at 70 it is a plain right turn.
    const Case cases[] = {
        {"crossroads, straight on",
         {2, {-90, 90}, false, R::Ordinary, R::Ordinary, false, false},
         kNoManeuver},
        {"crossroads, straight into a new name",
         {2, {-90, 90}, false, R::Ordinary, R::Ordinary, false, true},
         kTurnStraight},
        {"crossroads, right",
         {88, {-90, 0}, false, R::Ordinary, R::Ordinary, false, true},
         kTurnRight},
        {"crossroads, left",
         {-92, {0, 90}, false, R::Ordinary, R::Ordinary, false, true},
         kTurnLeft},
        {"sharp right", {140, {-90, 0}, false, R::Ordinary, R::Ordinary, false, true}, kTurnRight},
        {"bear left", {-40, {0}, false, R::Ordinary, R::Ordinary, false, false}, kTurnSlightLeft},
        {"bear right", {35, {-80}, false, R::Ordinary, R::Ordinary, false, true}, kTurnSlightRight},
        {"fork, right branch",
         {15, {-10}, false, R::Ordinary, R::Ordinary, false, true},
         kTurnSlightRight},
        {"fork, left branch",
         {-12, {14}, false, R::Ordinary, R::Ordinary, false, true},
         kTurnSlightLeft},
        {"staying on past an exit", {2, {20}, false, R::Main, R::Main, false, false}, kNoManeuver},
        {"U-turn to the left",
         {-170, {-90, 0, 90}, false, R::Ordinary, R::Ordinary, false, true},
         kTurnUTurnLeft},
        {"U-turn straight back",
         {180, {90}, false, R::Ordinary, R::Ordinary, false, true},
         kTurnUTurnLeft},
        {"U-turn to the right",
         {160, {0}, false, R::Ordinary, R::Ordinary, false, true},
         kTurnUTurnRight},
        {"back along the same road",
         {180, {}, true, R::Ordinary, R::Ordinary, false, false},
         kTurnTurnRound},
        {"into the side road", {20, {0}, false, R::Main, R::Side, false, true}, kTurnEnterSideRoad},
        {"from the side road",
         {-22, {0}, false, R::Side, R::Main, false, true},
         kTurnEnterMainRoad},
        {"onto the expressway",
         {30, {90}, false, R::Ordinary, R::Main, true, true},
         kTurnEnterMainRoad},
        {"a right turn off the expressway is a turn",
         {70, {0}, false, R::Main, R::Side, false, true},
         kTurnRight},
        {"a bend with no other way",
         {95, {}, false, R::Ordinary, R::Ordinary, false, false},
         kNoManeuver},
        {"a bend into a new name",
         {95, {}, false, R::Ordinary, R::Ordinary, false, true},
         kTurnRight},
    };
    // EXPECT lets the remaining cases run after a failure, and the label tells which one failed.
    for (const Case& c : cases)
        EXPECT_EQ(ClassifyJunction(c.shape), c.code) << c.what;
}

TEST(TurnClassifier, SideRoadsAreKnownByClassOrName)
{
    EXPECT_EQ(RoleOf(FeatureClass::Service, ""), RoadRole::Side);
    // The name overrides the class here: this road is a side road even though its name also
    // contains 高速.
    EXPECT_EQ(RoleOf(FeatureClass::Secondary, "京藏高速辅路"), RoadRole::Side);
    EXPECT_EQ(RoleOf(FeatureClass::Motorway, "京藏高速"), RoadRole::Main);
    EXPECT_EQ(RoleOf(FeatureClass::Trunk, "国道"), RoadRole::Main);
    // A primary road named just 辅路 stays ordinary.
    EXPECT_EQ(RoleOf(FeatureClass::Primary, "辅路"), RoadRole::Ordinary);
}

// The codes the planner gives at real junctions, with the road book built from them.
class JunctionRoutes : public ::testing::Test
{
protected:
    // The crossing is at (0, 0), the fork at (0, 1000) and the tunnel runs from 1000 to 1500 m
    // east. Roads meet where they share a point, so these coordinates must match exactly between
    // the addRoad() calls.
    void SetUp() override
    {
        SheetBuilder b = Sheet();
        b.addRoad(FeatureClass::Secondary, {At(-1000, 0), At(0, 0), At(1000, 0)}, "长安街");
        b.addRoad(FeatureClass::Secondary, {At(0, -1000), At(0, 0), At(0, 1000)}, "王府井大街");
        // A fork north of the crossing: the street runs on, a branch bears right.
        b.addRoad(FeatureClass::Secondary, {At(0, 1000), At(0, 2000)}, "王府井大街");
        // The branch leaves about 17 degrees to the right of the street (300 m east over 1000 m
        // north), enough for a slight right.
        b.addRoad(FeatureClass::Secondary, {At(0, 1000), At(300, 2000)}, "金鱼胡同");
        // A tunnel on the way east.
        b.addRoad(FeatureClass::Secondary, {At(1000, 0), At(1500, 0)}, "长安街", kTunnel);
        b.addRoad(FeatureClass::Secondary, {At(1500, 0), At(2500, 0)}, "长安街");
        net = NetworkOf(b);
    }
    std::vector<int> codes(GeoPoint from, GeoPoint to)
    {
        Route r;
        EXPECT_TRUE(Plan(net, {from, to}, RoutePreference::Distance, r));
        std::vector<int> out;
        for (const Maneuver& m : r.maneuvers)
            out.push_back(m.turnCode);
        // Kept for checks on names or the road book; the next call to codes() replaces it.
        route = r;
        return out;
    }
    RoadNetwork net;
    Route route;
};

TEST_F(JunctionRoutes, TurnsAtACrossing)
{
    // Arriving eastbound, south is to the right and north to the left. Going straight on keeps the
    // street name, so the destination is the sole maneuver.
    EXPECT_EQ(codes(At(-500, 0), At(0, -500)), (std::vector<int>{kTurnRight, kTurnDestination}));
    EXPECT_EQ(route.name(route.maneuvers[0].name), "王府井大街");
    EXPECT_EQ(codes(At(-500, 0), At(0, 500)), (std::vector<int>{kTurnLeft, kTurnDestination}));
    EXPECT_EQ(codes(At(-500, 0), At(500, 0)), (std::vector<int>{kTurnDestination}));
}

TEST_F(JunctionRoutes, ForksAndTunnels)
{
    // (150, 1500) lies halfway along the branch, so the route has to leave the street at the fork.
    EXPECT_EQ(codes(At(0, 500), At(150, 1500)),
              (std::vector<int>{kTurnSlightRight, kTurnDestination}));
    EXPECT_EQ(codes(At(0, 500), At(0, 1500)), (std::vector<int>{kTurnDestination}));
    EXPECT_EQ(codes(At(500, 0), At(2000, 0)),
              (std::vector<int>{kTurnEnterTunnel, kTurnLeaveTunnel, kTurnDestination}));
}

TEST_F(JunctionRoutes, RoadBookRowsAddUpToTheRoute)
{
    // Called for the route it stores; the returned codes are not needed.
    codes(At(-500, 0), At(0, -500));
    const std::vector<RoadBookRow> rows = BuildRoadBook(route);
    // ASSERT stops the test here, because the lines below index three rows.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].turnCode, kTurnStraight);
    EXPECT_EQ(rows[0].name, QString::fromUtf8("长安街"));
    EXPECT_EQ(rows[1].turnCode, kTurnRight);
    // Each distance is the stretch leading up to that row: 500 m to the crossing and 500 m on to
    // the end, 1000 m in all.
    EXPECT_NEAR(rows[1].distanceM, 500, 2);
    EXPECT_EQ(rows[1].name, QString::fromUtf8("王府井大街"));
    EXPECT_EQ(rows[2].turnCode, kTurnDestination);
    EXPECT_NEAR(rows[2].distanceM, 500, 2);
    // The last row carries the label that Plan() gives the final stop, not a road name.
    EXPECT_EQ(rows[2].name, QString::fromUtf8("终点"));
}

} // namespace
