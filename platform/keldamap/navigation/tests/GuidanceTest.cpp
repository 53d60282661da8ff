/*
 * Drives simulated fixes along planned routes on small hand-made road networks and checks the
 * events and Chinese prompts that guidance produces, then checks the wording functions on their
 * own. The drives share one pattern: build roads in metres around an origin, plan a route, start
 * guidance and feed it fixes through Drive. Expected distances depend on the spacing of the fixes,
 * so changing a step can change the spoken texts.
 */
#include "keldamap/navigation/Guidance.h"

#include "TestNetworks.h"
#include "keldamap/navigation/PromptText.h"

#include <gtest/gtest.h>

using namespace kelda;
using namespace kelda::testing;

namespace {

// The state stays in g, so a later call goes on where this one stopped, and a test can check a
// drive piece by piece.
std::vector<GuidanceEvent> Drive(Guidance& g, const std::vector<GuidanceFix>& fixes)
{
    std::vector<GuidanceEvent> all;
    for (const GuidanceFix& f : fixes)
        for (GuidanceEvent& e : g.update(f))
            all.push_back(std::move(e));
    return all;
}

std::vector<QString> Prompts(const std::vector<GuidanceEvent>& events)
{
    std::vector<QString> out;
    for (const GuidanceEvent& e : events)
        if (e.kind == GuidanceEvent::Prompt)
            out.push_back(e.text);
    return out;
}

int Count(const std::vector<GuidanceEvent>& events, GuidanceEvent::Kind kind)
{
    return int(std::count_if(events.begin(), events.end(),
                             [&](const GuidanceEvent& e) { return e.kind == kind; }));
}

QString U(const char* s)
{
    return QString::fromUtf8(s);
}

// A town crossing: east along 长安街, right into 王府井大街.
class TownRoute : public ::testing::Test
{
protected:
    // The route runs 1500 m east along 长安街 and 800 m south after the turn, 2300 m in all. 平行街 lies
    // 200 m north of the first leg and off the route, which gives the deviation test a road to
    // stray on.
    void SetUp() override
    {
        SheetBuilder b = Sheet();
        b.addRoad(FeatureClass::Tertiary, {At(-2000, 0), At(0, 0), At(1000, 0)}, "长安街");
        b.addRoad(FeatureClass::Tertiary, {At(0, 1000), At(0, 0), At(0, -1000)}, "王府井大街");
        b.addRoad(FeatureClass::Tertiary, {At(-2000, 200), At(1000, 200)}, "平行街");
        net = NetworkOf(b);
        ASSERT_TRUE(Plan(net, {At(-1500, 0), At(0, -800)}, RoutePreference::Distance, route));
        guidance.start(&route, 100);
    }
    RoadNetwork net;
    Route route;
    Guidance guidance;
};

TEST_F(TownRoute, PromptsInOrderAtTownDistances)
{
    // A fix every 10 m: each stage is spoken at the first fix inside it, with the distance
    // then left rounded down.
    const auto events = Drive(guidance, DriveAlong(route, 10, 40));
    // Distances ahead are spoken rounded down, in steps of 50 m from 100 m up: 250 stands for
    // anything from 250 to just under 300, and the second leg of 800 m becomes 750 once the car is
    // a little way into it.
    const std::vector<QString> expected = {
        U("全程约2.3公里，预计用时3分钟，沿长安街行驶1.5公里"),
        U("前方250米右转进入王府井大街"),
        U("前方90米右转进入王府井大街"),
        U("请右转进入王府井大街"),
        U("请沿王府井大街继续行驶750米"),
        U("前方250米到达目的地"),
        U("前方80米到达目的地"),
        U("已到达目的地，本次导航结束"),
    };
    EXPECT_EQ(Prompts(events), expected);
    EXPECT_EQ(events.front().flag, 0); // queued behind whatever started the navigation
    EXPECT_EQ(Count(events, GuidanceEvent::Arrived), 1);
    EXPECT_EQ(Count(events, GuidanceEvent::OffRoute), 0);
    EXPECT_TRUE(guidance.arrived());
}

TEST_F(TownRoute, ANoisyFixDoesNotLeaveTheRoute)
{
    const auto fixes = DriveAlong(route, 10, 40);
    // Fix 50 is at x = -1000, so the stray one takes its place, and fixes 60 and 61 are replaced
    // likewise. The last fix fed is number 69, which gives the 690 m expected at the end.
    std::vector<GuidanceFix> noisy(fixes.begin(), fixes.begin() + 50);
    noisy.push_back(FixAt(-1000, 160, 90, 40)); // one fix far off, then back
    noisy.insert(noisy.end(), fixes.begin() + 51, fixes.begin() + 60);
    noisy.push_back(FixAt(-900, 150, 90, 40));
    noisy.push_back(FixAt(-890, 150, 90, 40)); // two in a row are not enough either
    noisy.insert(noisy.end(), fixes.begin() + 62, fixes.begin() + 70);
    const auto events = Drive(guidance, noisy);
    EXPECT_EQ(Count(events, GuidanceEvent::OffRoute), 0);
    EXPECT_FALSE(guidance.offRoute());
    EXPECT_NEAR(guidance.progressM(), 690, 15);
}

TEST_F(TownRoute, StrayFixesNeverMoveTheGuidanceAhead)
{
    // Every 40th fix lies 300 m further along the route, heading the same way.
    const auto clean = DriveAlong(route, 10, 40);
    std::vector<GuidanceFix> stray = clean;
    std::vector<double> trueAt(clean.size());
    for (std::size_t i = 0; i < clean.size(); ++i)
        trueAt[i] = std::min(10.0 * double(i), route.lengthM());
    for (std::size_t i = 20; i < stray.size(); i += 40) {
        double course = 0;
        const GeoPoint p = route.pointAt(trueAt[i] + 300, &course);
        stray[i].lon = UnitsToDegrees(p.lon);
        stray[i].lat = UnitsToDegrees(p.lat);
        stray[i].courseDeg = course;
    }
    // A second guidance hears the clean drive, so the stray drive is held to the same prompts in
    // the same order.
    Guidance reference;
    reference.start(&route, 100);
    const auto expected = Prompts(Drive(reference, clean));

    std::vector<QString> heard;
    const double turnAt = route.alongOf(route.maneuvers[std::size_t(guidance.nextManeuver())]);
    for (std::size_t i = 0; i < stray.size(); ++i)
        for (const GuidanceEvent& e : guidance.update(stray[i])) {
            if (e.kind != GuidanceEvent::Prompt)
                continue;
            heard.push_back(e.text);
            // Nothing is announced nearer than the turn really is.
            if (e.text.contains(U("右转")) && e.text.startsWith(U("前方"))) {
                // Cuts the number out of the text: in 前方250米 the 米 is at index 5, so mid(2, 3)
                // gives 250.
                const double said = e.text.mid(2, e.text.indexOf(U("米")) - 2).toDouble();
                EXPECT_LE(said, turnAt - trueAt[i] + 1) << e.text.toStdString();
            }
        }
    EXPECT_EQ(heard, expected);
}

TEST(Guidance, AManoeuvreFollowingCloselyIsSpokenWithTheOneBefore)
{
    // Right into 王府井大街, and 60 m on left into 金鱼胡同.
    SheetBuilder b = Sheet();
    b.addRoad(FeatureClass::Tertiary, {At(-1500, 0), At(0, 0), At(500, 0)}, "长安街");
    b.addRoad(FeatureClass::Tertiary, {At(0, 500), At(0, 0), At(0, -60), At(0, -500)},
              "王府井大街");
    b.addRoad(FeatureClass::Tertiary, {At(-500, -60), At(0, -60), At(600, -60)}, "金鱼胡同");
    const RoadNetwork net = NetworkOf(b);
    Route route;
    ASSERT_TRUE(Plan(net, {At(-1200, 0), At(500, -60)}, RoutePreference::Distance, route));
    Guidance g;
    g.start(&route, 100);
    const auto prompts = Prompts(Drive(g, DriveAlong(route, 10, 40)));
    // The opening summary is left out and the next four prompts are compared. The left turn comes
    // 60 m after the right one, so the 250 m prompt names one turn, the two nearer ones add the
    // next, and the left turn itself gets no advance prompt.
    const std::vector<QString> turns(prompts.begin() + 1, prompts.begin() + 5);
    EXPECT_EQ(turns,
              (std::vector<QString>{U("前方250米右转进入王府井大街"),
                                    U("前方90米右转进入王府井大街，随后左转"),
                                    U("请右转进入王府井大街，随后左转"), U("请左转进入金鱼胡同")}));
}

TEST(Guidance, StagesFollowTheRoadAndComeEarlyEnoughForFastVehicles)
{
    struct Case
    {
        FeatureClass approach;
        double roadKmh, vehicleKmh;
        // Expected advance distances, farthest first. The last two cases are 16 and 8 seconds of
        // travel: 80 km/h is 22.2 m/s, giving about 356 m and 178 m. The third has a residential
        // road at 90 km/h staged like a motorway.
        std::vector<double> ahead;
    } cases[] = {
        {FeatureClass::Motorway, 120, 100, {2000, 1000, 300}},
        {FeatureClass::Primary, 60, 60, {500, 200}},
        {FeatureClass::Residential, 90, 70, {2000, 1000, 300}}, // a fast road
        {FeatureClass::Residential, 30, 80, {80 / 3.6 * 16, 80 / 3.6 * 8}},
        {FeatureClass::Residential, 30, 110, {110 / 3.6 * 16, 110 / 3.6 * 8}},
    };
    for (const Case& c : cases) {
        const PromptStages s = StagesFor(c.approach, c.roadKmh, c.vehicleKmh);
        ASSERT_EQ(std::size_t(s.count), c.ahead.size()) << c.vehicleKmh;
        for (int i = 0; i < s.count; ++i)
            EXPECT_NEAR(s.ahead[std::size_t(i)], c.ahead[std::size_t(i)], 0.01) << c.vehicleKmh;
        EXPECT_LT(s.now, s.last());
    }
}

TEST_F(TownRoute, ARealDeviationLeavesAndComesBack)
{
    const auto fixes = DriveAlong(route, 10, 40);
    Drive(guidance, {fixes.begin(), fixes.begin() + 30});
    // Onto the parallel street, 200 m north.
    std::vector<GuidanceFix> away;
    for (int i = 0; i < 5; ++i)
        away.push_back(FixAt(-1200 + 10 * i, 200, 90, 40));
    auto events = Drive(guidance, {away.begin(), away.begin() + 2});
    EXPECT_EQ(Count(events, GuidanceEvent::OffRoute), 0);
    // The third fix in a row off the route raises the event; the two before it were silent.
    events = Drive(guidance, {away.begin() + 2, away.begin() + 3});
    EXPECT_EQ(Count(events, GuidanceEvent::OffRoute), 1);
    EXPECT_TRUE(guidance.offRoute());
    events = Drive(guidance, {away.begin() + 3, away.end()});
    EXPECT_TRUE(Prompts(events).empty()); // no turn prompts while off the route

    // Returning takes two fixes: the first one near the route is silent, the second reports it.
    events = Drive(guidance, {FixAt(-1100, 5, 90, 40)});
    EXPECT_EQ(Count(events, GuidanceEvent::BackOnRoute), 0);
    events = Drive(guidance, {FixAt(-1090, 5, 90, 40)});
    EXPECT_EQ(Count(events, GuidanceEvent::BackOnRoute), 1);
    EXPECT_EQ(Prompts(events).front(), U("已回到路线"));
    EXPECT_FALSE(guidance.offRoute());
}

TEST_F(TownRoute, DrivingTheWrongWayLeavesTheRoute)
{
    const auto fixes = DriveAlong(route, 10, 40);
    Drive(guidance, {fixes.begin(), fixes.begin() + 30});
    // The positions stay on 长安街; the course of 270 instead of 90 and the falling x show that the
    // car has turned round.
    std::vector<GuidanceFix> back;
    for (int i = 0; i < 3; ++i)
        back.push_back(FixAt(-1210 - 10 * i, 0, 270, 40));
    const auto events = Drive(guidance, back);
    EXPECT_EQ(Count(events, GuidanceEvent::OffRoute), 1);
}

TEST(Guidance, ExpresswayPromptsComeEarlier)
{
    SheetBuilder b = Sheet();
    b.addRoad(FeatureClass::Motorway, {At(-4000, 0), At(0, 0), At(3000, 0)}, "京港澳高速");
    // The branch drops 500 m over 1000 m, about 27 degrees to the right, so it is spoken as
    // bearing right and not as a right turn.
    b.addRoad(FeatureClass::Motorway, {At(0, 0), At(1000, -500), At(2000, -500)}, "南四环");
    const RoadNetwork net = NetworkOf(b);
    Route route;
    ASSERT_TRUE(Plan(net, {At(-3500, 0), At(1800, -500)}, RoutePreference::Distance, route));
    Guidance g;
    g.start(&route, 100);
    const auto prompts = Prompts(Drive(g, DriveAlong(route, 25, 100)));
    ASSERT_GE(prompts.size(), 5u);
    // With 25 m between fixes, 1975 m before the fork is spoken as 1.9 km, 975 m as 950 m and 275
    // m as 250 m.
    EXPECT_EQ(prompts[1], U("前方1.9公里向右前方行驶进入南四环"));
    EXPECT_EQ(prompts[2], U("前方950米向右前方行驶进入南四环"));
    EXPECT_EQ(prompts[3], U("前方250米向右前方行驶进入南四环"));
    EXPECT_EQ(prompts[4], U("请向右前方行驶进入南四环"));
    EXPECT_EQ(prompts.back(), U("已到达目的地，本次导航结束"));
}

TEST(Guidance, ArrivesAtViaPointsInOrder)
{
    SheetBuilder b = Sheet();
    b.addRoad(FeatureClass::Residential, {At(0, 0), At(3000, 0)}, "长街");
    const RoadNetwork net = NetworkOf(b);
    Route route;
    ASSERT_TRUE(Plan(net, {At(0, 0), At(1000, 0), At(2000, 0), At(2900, 0)},
                     RoutePreference::Distance, route));
    Guidance g;
    g.start(&route, 100);
    const auto events = Drive(g, DriveAlong(route, 10, 30));
    std::vector<int> vias;
    for (const GuidanceEvent& e : events)
        if (e.kind == GuidanceEvent::ViaReached)
            vias.push_back(e.stop);
    // Stop 0 is the start and stop 3 the destination, which reports Arrived instead, so the via
    // points are 1 and 2.
    EXPECT_EQ(vias, (std::vector<int>{1, 2}));
    const auto prompts = Prompts(events);
    EXPECT_EQ(std::count(prompts.begin(), prompts.end(), U("已到达途经点")), 2);
    EXPECT_EQ(std::count(prompts.begin(), prompts.end(), U("前方90米到达途经点")), 2);
    EXPECT_EQ(Count(events, GuidanceEvent::Arrived), 1);
}

TEST(PromptText, SpokenDistancesAreRoundedDownToAUsableStep)
{
    // The step grows with the distance: 87 loses its single metres, 238 drops to a multiple of 50,
    // 1782 to a tenth of a kilometre. 99.9 must stay at 90, as rounding up would promise more road
    // than is left.
    const std::pair<double, const char*> distances[] = {
        {7.6, "7米"},      {87, "80米"},      {99.9, "90米"},    {100, "100米"},
        {238, "200米"},    {782, "750米"},    {999, "950米"},    {1000, "1公里"},
        {1782, "1.7公里"}, {9999, "9.9公里"}, {12400, "12公里"},
    };
    for (const auto& [m, text] : distances)
        EXPECT_EQ(SpokenDistanceWords(m), U(text)) << m;
    for (double m = 0; m < 30000; m += 7.3)
        ASSERT_LE(SpokenDistance(m), m);
    EXPECT_EQ(AheadPrompt(238, kTurnRight, U("东长安街")), U("前方200米右转进入东长安街"));
}

TEST(PromptText, DistancesAndTimesAsDriversHearThem)
{
    // These words round to the nearest step instead of down, so 96 m becomes 100 m and 980 m
    // becomes 1 km, while 4 m is lifted to 10 m.
    const std::pair<double, const char*> distances[] = {
        {4, "10米"},    {87, "90米"},    {96, "100米"},     {287, "300米"},    {312, "300米"},
        {980, "1公里"}, {1000, "1公里"}, {1460, "1.5公里"}, {9940, "9.9公里"}, {12400, "12公里"},
    };
    for (const auto& [m, text] : distances)
        EXPECT_EQ(DistanceWords(m), U(text)) << m;
    EXPECT_EQ(DurationWords(20), U("1分钟"));
    EXPECT_EQ(DurationWords(25 * 60), U("25分钟"));
    EXPECT_EQ(DurationWords(65 * 60), U("1小时5分钟"));
    EXPECT_EQ(DurationWords(120 * 60), U("2小时"));
    EXPECT_EQ(CompassWords(44), U("东北"));
    // Bearings wrap: 359 is north again, and -90 is the same as 270.
    EXPECT_EQ(CompassWords(359), U("北"));
    EXPECT_EQ(CompassWords(-90), U("西"));
    EXPECT_EQ(NowPrompt(kTurnLeft, U("东单北大街"), kTurnRight),
              U("请左转进入东单北大街，随后右转"));
    // The prompt for entering a side road leaves out the road's name even when one is passed.
    EXPECT_EQ(AheadPrompt(200, kTurnEnterSideRoad, U("京藏高速辅路")), U("前方200米进入辅路"));
}

} // namespace
