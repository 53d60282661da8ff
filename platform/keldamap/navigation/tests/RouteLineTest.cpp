/*
 * Edits a list of waypoints by number, then guides simulated fixes along it and compares the
 * spoken prompts word for word. A RouteLine is handed to RouteLineGuidance by start(), and each
 * update() may return several events, from which the helper keeps the prompt texts. The guidance
 * remembers its target and deviation between fixes, so the order of the fixes decides what is
 * said.
 */
#include "keldamap/navigation/RouteLine.h"

#include "TestNetworks.h"
#include "keldamap/navigation/RouteLineGuidance.h"

#include <gtest/gtest.h>

using namespace kelda;
using namespace kelda::testing;

namespace {

QString U(const char* s)
{
    return QString::fromUtf8(s);
}

TEST(RouteLine, KeepsNumbersEqualToPositions)
{
    RouteLine line;
    EXPECT_TRUE(line.add(116.1, 39.9, U("一"), 2));
    EXPECT_TRUE(line.add(116.2, 39.9, U("二"), 2));
    EXPECT_TRUE(line.add(116.3, 39.9, U("三"), 1));
    // Longitude 200 is out of range and NaN is no position; neither may take up a number, as the
    // count after the removal shows.
    EXPECT_FALSE(line.add(200, 39.9, U("外"), 2));
    EXPECT_FALSE(line.add(std::nan(""), 39.9, U("外"), 2));

    EXPECT_TRUE(line.remove(2));
    ASSERT_EQ(line.count(), 2);
    // Numbers start at 1 and close up after a removal, so the former third waypoint is now the
    // second and number 3 is gone.
    EXPECT_EQ(line.at(2).name, U("三"));
    EXPECT_FALSE(line.remove(3));
    EXPECT_FALSE(line.remove(0));

    EXPECT_TRUE(line.swap(1, 2));
    EXPECT_EQ(line.at(1).name, U("三"));
    EXPECT_DOUBLE_EQ(line.at(1).lon, 116.3);
    EXPECT_FALSE(line.swap(2, 3));
    EXPECT_TRUE(line.rename(2, U("首")));
    EXPECT_EQ(line.at(2).name, U("首"));
    EXPECT_FALSE(line.rename(5, U("无")));
}

// Feeds the fixes in order to the same guidance, so state carries over from one call to the next.
// Arrivals are added to the caller's counter, which is not reset here.
std::vector<QString> Update(RouteLineGuidance& g, const std::vector<GuidanceFix>& fixes,
                            int* arrived = nullptr)
{
    std::vector<QString> prompts;
    for (const GuidanceFix& f : fixes)
        for (const GuidanceEvent& e : g.update(f)) {
            if (e.kind == GuidanceEvent::Prompt)
                prompts.push_back(e.text);
            if (e.kind == GuidanceEvent::Arrived && arrived)
                ++*arrived;
        }
    return prompts;
}

TEST(RouteLineGuidance, SteersFromWaypointToWaypoint)
{
    RouteLine line;
    line.add(LonAt(0), LatAt(1000), U("甲"), 2);
    // The empty name makes the prompts fall back on the waypoint's number, as the expected texts
    // below show.
    line.add(LonAt(1000), LatAt(1000), QString(), 2);
    RouteLineGuidance g;
    // The 100 is the off-route distance in metres: 150 m beside the leg counts as astray below, 60
    // m does not.
    g.start(line, 100);

    std::vector<GuidanceFix> north;
    for (int y = 0; y <= 1000; y += 20)
        north.push_back(FixAt(0, y, 0, 40));
    const std::vector<QString> firstLeg = Update(g, north);
    ASSERT_GE(firstLeg.size(), 4u);
    EXPECT_EQ(firstLeg[0], U("航线导航，前往甲，方位北，距离1公里"));
    EXPECT_EQ(firstLeg[1], U("距离甲还有500米，方位北"));
    EXPECT_EQ(firstLeg[2], U("距离甲还有200米，方位北"));
    EXPECT_EQ(firstLeg[3], U("已到达甲，前往航路点2，方位东，距离1公里"));
    EXPECT_EQ(g.target(), 2);

    // Strays north of the eastward leg: to its left.
    std::vector<GuidanceFix> astray;
    for (int x = 100; x < 160; x += 20)
        astray.push_back(FixAt(x, 1150, 90, 40));
    // Two fixes 150 m off the leg are not enough; only the third in a row brings the prompt, so a
    // single stray fix stays silent.
    EXPECT_EQ(Update(g, {astray.begin(), astray.begin() + 2}), std::vector<QString>());
    EXPECT_EQ(Update(g, {astray.back()}),
              std::vector<QString>{U("您已向左偏离航线，请向右调整方向")});
    EXPECT_EQ(g.deviation(), kTurnOffTrackLeft);
    // Two fixes near the leg give one prompt, so the return is announced once and not repeated.
    EXPECT_EQ(Update(g, {FixAt(200, 1010, 90, 40), FixAt(220, 1005, 90, 40)}),
              std::vector<QString>{U("已回到航线")});
    EXPECT_EQ(g.deviation(), 0);

    std::vector<GuidanceFix> east;
    for (int x = 240; x <= 1000; x += 20)
        east.push_back(FixAt(x, 1000, 90, 40));
    int arrived = 0;
    const std::vector<QString> lastLeg = Update(g, east, &arrived);
    ASSERT_FALSE(lastLeg.empty());
    EXPECT_EQ(lastLeg.back(), U("已到达航路点2，航线导航结束"));
    EXPECT_EQ(arrived, 1);
    EXPECT_TRUE(g.finished());
}

TEST(RouteLineGuidance, StrayingRightAndPassingAWaypointCount)
{
    RouteLine line;
    line.add(LonAt(0), LatAt(2000), U("北站"), 1);
    line.add(LonAt(0), LatAt(4000), U("终站"), 1);
    RouteLineGuidance g;
    g.start(line, 100);
    // Uses up the opening prompt, so that the next call returns only the deviation.
    Update(g, {FixAt(0, 0, 0, 60)});
    const auto prompts =
        Update(g, {FixAt(150, 500, 0, 60), FixAt(150, 520, 0, 60), FixAt(150, 540, 0, 60)});
    EXPECT_EQ(prompts, std::vector<QString>{U("您已向右偏离航线，请向左调整方向")});
    // Passing beside the waypoint, within the off-route distance, reaches it too.
    const auto passing = Update(g, {FixAt(60, 1980, 0, 60), FixAt(60, 2040, 0, 60)});
    // The two fixes are about 63 m and 72 m from the waypoint, one before it and one beyond. The
    // last prompt is checked because returning from the deviation may speak first.
    ASSERT_FALSE(passing.empty());
    EXPECT_TRUE(passing.back().startsWith(U("已到达北站，前往终站")));
    EXPECT_EQ(g.target(), 2);
}

} // namespace
