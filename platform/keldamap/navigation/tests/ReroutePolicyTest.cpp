/*
 * Puts a ReroutePolicy through scripted fixes: first whether another re-route may be made, then
 * whether a turn-round prompt is due. The answers depend on state kept between calls: attempted()
 * records where the last try was made and how it ended, countFix() ages it, and a prompt once
 * given stays given. In both tests reset() has to bring back the answers of a fresh policy.
 */
#include "keldamap/navigation/ReroutePolicy.h"

#include "TestNetworks.h"

#include <gtest/gtest.h>

using namespace kelda;
using namespace kelda::testing;

namespace {

TEST(ReroutePolicy, HoldsBackANewRouteUntilTheVehicleMovedOnOrPassedItsStart)
{
    struct Case
    {
        const char* what;
        int fixes;        // since the last re-route
        double movedM;    // from where it was made
        double progressM; // along the new route
        bool ok;          // the last attempt found a route
        bool allowed;
    };
    // The figures lie on both sides of the limits: 5 fixes with 160 m pass, but 8 fixes with 100 m
    // or 3 fixes with 200 m do not. After a failed attempt distance does not help: 500 m is still
    // refused one fix early.
    const Case cases[] = {
        {"at once", 1, 10, 0, true, false},
        {"interval passed, still within the grace distance", 8, 100, 0, true, false},
        {"grace distance driven, interval not over", 3, 200, 0, true, false},
        {"both passed", 5, 160, 0, true, true},
        {"driven on past the new route's start", 1, 40, 35, true, true},
        {"failed: retried after a while", ReroutePolicy::kRetryFixes, 0, 0, false, true},
        {"failed: not at once", ReroutePolicy::kRetryFixes - 1, 500, 0, false, false},
    };
    for (const Case& c : cases) {
        ReroutePolicy policy;
        EXPECT_TRUE(policy.mayReroute(FixAt(0, 0, 0, 50), 0)) << "the first one is never held";
        // The attempt is recorded at the origin, so the later fix lies exactly movedM metres from
        // it.
        policy.attempted(FixAt(0, 0, 0, 50), c.ok);
        for (int i = 0; i < c.fixes; ++i)
            policy.countFix();
        EXPECT_EQ(policy.mayReroute(FixAt(0, c.movedM, 0, 50), c.progressM), c.allowed) << c.what;
        policy.reset();
        EXPECT_TRUE(policy.mayReroute(FixAt(0, 0, 0, 50), 0)) << c.what;
    }
}

TEST(ReroutePolicy, TurnRoundOnceWhenTheRouteRunsAgainstAKnownHeading)
{
    const RoadNetwork network = NetworkOf([] {
        SheetBuilder b = Sheet();
        b.addRoad(FeatureClass::Secondary, {At(0, 0), At(1000, 0)}, "东西路");
        return b;
    }());
    Route east;
    ASSERT_TRUE(Plan(network, {At(100, 0), At(900, 0)}, RoutePreference::Distance, east));
    ReroutePolicy policy;
    EXPECT_FALSE(policy.turnRoundDue(east, 0, FixAt(100, 0, 100, 40))) << "along it";
    EXPECT_FALSE(policy.turnRoundDue(east, 0, FixAt(100, 0, 270, 5))) << "too slow to tell";
    EXPECT_FALSE(policy.turnRoundDue(east, 0, FixAt(100, 0, std::nan(""), 40)));
    // The route heads east, 90 degrees, so 270 is straight against it. The true answer uses up the
    // prompt until reset().
    EXPECT_TRUE(policy.turnRoundDue(east, 0, FixAt(100, 0, 270, 40)));
    EXPECT_FALSE(policy.turnRoundDue(east, 0, FixAt(100, 0, 270, 40))) << "said once";
    policy.reset();
    EXPECT_TRUE(policy.turnRoundDue(east, 0, FixAt(100, 0, 280, 40))) << "a new navigation";
}

} // namespace
