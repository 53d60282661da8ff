/*
 * Drives a Simulation along a straight planned road and checks its states, its progress and its
 * limits on speed. Each test plans a route with the shared network helpers, passes its address to
 * start() and moves time on with advance(), which takes seconds. The route is declared before the
 * simulation, so it is still alive whenever the simulation uses that pointer.
 */
#include "keldamap/navigation/Simulation.h"

#include "TestNetworks.h"

#include <gtest/gtest.h>

using namespace kelda;
using namespace kelda::testing;

namespace {

Route Straight(double lengthM)
{
    SheetBuilder b = Sheet();
    b.addRoad(FeatureClass::Residential, {At(0, 0), At(lengthM, 0)}, "直路");
    Route r;
    EXPECT_TRUE(Plan(NetworkOf(b), {At(0, 0), At(lengthM, 0)}, RoutePreference::Distance, r));
    return r;
}

TEST(Simulation, StateMachine)
{
    const Route route = Straight(1000);
    Simulation s;
    EXPECT_FALSE(s.start(nullptr));
    EXPECT_FALSE(s.playPause());
    EXPECT_FALSE(s.stop());
    EXPECT_EQ(s.state(), Simulation::None);

    ASSERT_TRUE(s.start(&route));
    EXPECT_EQ(s.state(), Simulation::Running);
    EXPECT_FALSE(s.start(&route)); // already under way
    EXPECT_TRUE(s.playPause());
    EXPECT_EQ(s.state(), Simulation::Paused);
    EXPECT_FALSE(s.advance(10)); // a paused drive stands still
    EXPECT_DOUBLE_EQ(s.progressM(), 0);
    EXPECT_TRUE(s.playPause());
    EXPECT_EQ(s.state(), Simulation::Running);
    EXPECT_TRUE(s.stop());
    EXPECT_EQ(s.state(), Simulation::Finished);
    EXPECT_FALSE(s.playPause());

    // A finished drive can be started again without end(), while a running one refuses; end() also
    // lets go of the route.
    ASSERT_TRUE(s.start(&route)); // again from the beginning
    EXPECT_EQ(s.state(), Simulation::Running);
    s.end();
    EXPECT_EQ(s.state(), Simulation::None);
    EXPECT_EQ(s.route(), nullptr);
}

TEST(Simulation, DrivesAtItsSpeedToTheEnd)
{
    const Route route = Straight(1000);
    Simulation s;
    s.setSpeed(72); // 20 m/s
    ASSERT_TRUE(s.start(&route));
    EXPECT_TRUE(s.advance(10));
    EXPECT_NEAR(s.progressM(), 200, 1e-6);
    EXPECT_NEAR(EastOf(s.position()), 200, 1);
    EXPECT_NEAR(s.course(), 90, 0.5);
    // At 20 m/s another 100 s would reach 2200 m, so progress stops at the route's length. The
    // call that finishes the drive still returns true.
    EXPECT_TRUE(s.advance(100));
    EXPECT_EQ(s.state(), Simulation::Finished);
    EXPECT_NEAR(s.progressM(), route.lengthM(), 1e-9);

    // A negative speed is ignored and leaves 72 in place, but one that is too high is cut to the
    // maximum.
    s.setSpeed(-5);
    EXPECT_DOUBLE_EQ(s.speedKmh(), 72);
    s.setSpeed(5000);
    EXPECT_DOUBLE_EQ(s.speedKmh(), Simulation::kMaxKmh);
}

} // namespace
