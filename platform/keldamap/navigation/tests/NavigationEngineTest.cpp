/*
 * Drives the navigation engine through its public calls on a small made-up street map and checks
 * the routes, spoken words and states that come out. The fixture records what the engine hands to
 * its speech and vehicle callbacks; the tests feed in points, fixes, simulation steps or route
 * data and read the results back. A re-route is planned on a worker, so a test calls
 * FinishPlanning or runs the event loop before it reads the new route. Places are given in metres
 * east and north and turned into degrees for the engine.
 */
#include "keldamap/navigation/NavigationEngine.h"

#include "TestNetworks.h"
#include "keldamap/core/MapData.h"
#include "keldamap/core/Mercator.h"
#include "keldamap/core/Viewport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <gtest/gtest.h>

using namespace kelda;
using namespace kelda::testing;

namespace {

QString U(const char* s)
{
    return QString::fromUtf8(s);
}

// Two long streets 400 m apart, joined every kilometre, with a few places beside them.
SheetContent LadderSheet()
{
    // Both long streets have a point at each kilometre, where the four cross streets 横0路 to 横3路
    // end, so every junction is a point that the two roads share.
    SheetBuilder b = Sheet();
    b.addRoad(FeatureClass::Secondary, {At(0, 0), At(1000, 0), At(2000, 0), At(3000, 0)}, "南街");
    b.addRoad(FeatureClass::Secondary, {At(0, 400), At(1000, 400), At(2000, 400), At(3000, 400)},
              "北街");
    for (int x = 0; x <= 3000; x += 1000)
        b.addRoad(FeatureClass::Residential, {At(x, 0), At(x, 400)},
                  "横" + std::to_string(x / 1000) + "路");
    auto place = [&](double e, double n, std::uint8_t major, std::uint8_t sub, const char* name) {
        SheetBuilder::Place p;
        p.position = At(e, n);
        p.major = major;
        p.sub = sub;
        p.name = name;
        b.addPlace(p);
    };
    // From 100 m east on 南街, this hospital is 380 m off in a straight line but 100 + 400 + 100 =
    // 600 m by road, round by 横0路. 南街医院 is about 400 m away either way.
    place(100, 380, 8, 1, "北街医院"); // nearer as the crow flies, farther by road
    place(500, 20, 8, 1, "南街医院");
    place(2500, 380, 3, 2, "北街加油站");
    return b.build();
}

// The engine is declared last and so destroyed first, while the map it works on and the lists its
// callbacks write to still exist. Members added for use in a callback belong above it.
class Engine : public ::testing::Test
{
protected:
    void SetUp() override
    {
        map.addSheet(LadderSheet(), "测试");
        engine = std::make_unique<NavigationEngine>(
            map,
            [this](const QString& t, int flag) {
                spoken.push_back({t, flag});
            },
            [this](double lon, double lat, double, double) {
                vehicle.push_back({lon, lat});
            },
            [this] { ++repaints; });
        view.setSize(800, 600);
        view.setCenter(WorldFromDegrees(LonAt(1500), LatAt(200)));
        // Dividing by the ground scale turns metres on the ground into Mercator metres. The view
        // of 800 by 600 pixels then covers 4000 by 3000 m, so the whole ladder is in sight, and 20
        // m make 4 pixels.
        view.setMetresPerPixel(5 / GroundScaleAt(kBaseLat)); // 5 m a pixel
    }
    bool planFrom(double e0, double n0, double e1, double n1)
    {
        engine->SetStartPoint(LonAt(e0), LatAt(n0), 0, 1, U("起点"));
        engine->SetEndPoint(LonAt(e1), LatAt(n1), 0, 1, U("终点"));
        return engine->PlanRoute();
    }
    void fix(const GuidanceFix& f)
    {
        engine->OnGpsFix(f.lon, f.lat, f.courseDeg, f.speedKmh, f.elapsedS);
    }
    // A fix, and any re-route it starts handed back before the next one, as on the road.
    void settledFix(const GuidanceFix& f)
    {
        fix(f);
        engine->FinishPlanning();
    }
    bool said(const char* text) const
    {
        // Whole texts are compared, so 您已偏离路线 does not match the longer 您已偏离路线，正在重新规划. That is how
        // a mere warning is told from the start of a re-route.
        return std::any_of(spoken.begin(), spoken.end(),
                           [&](const auto& s) { return s.first == U(text); });
    }
    std::vector<std::pair<QString, int>> spoken;
    std::vector<std::pair<double, double>> vehicle;
    int repaints = 0;
    MapData map;
    Viewport view;
    std::unique_ptr<NavigationEngine> engine;
};

TEST_F(Engine, PlansBetweenRoutePointsOrSaysWhyNot)
{
    EXPECT_FALSE(engine->PlanRoute());
    EXPECT_FALSE(engine->SetStartPoint(500, 39, 0, 1, U("起点")));
    EXPECT_TRUE(engine->SetStartPoint(LonAt(100), LatAt(0), 0, 1, U("起点")));
    EXPECT_TRUE(engine->HasStartPoint());
    EXPECT_FALSE(engine->HasDestination());
    EXPECT_FALSE(engine->PlanRoute());
    EXPECT_TRUE(engine->SetEndPoint(LonAt(2900), LatAt(10), 0, 1, U("终点")));
    ASSERT_TRUE(engine->PlanRoute());
    ASSERT_TRUE(engine->HasRoute());
    // The destination lies 10 m beside 南街, and the tolerance of 5 m shows that this last stretch
    // off the road is not counted: the length is the run from 100 to 2900 m.
    EXPECT_NEAR(engine->plannedRoute()->lengthM(), 2800, 5);

    // Moving a point takes the old route away; a destination far from any road is refused
    // with a reason.
    EXPECT_TRUE(engine->SetEndPoint(LonAt(2900), LatAt(9000), 0, 0, U("终点")));
    EXPECT_FALSE(engine->HasRoute());
    EXPECT_FALSE(engine->PlanRoute());
    EXPECT_EQ(spoken.back().first, U("终点附近没有道路，无法规划路线"));
    EXPECT_FALSE(engine->HasRoute());

    ASSERT_TRUE(planFrom(100, 0, 2900, 10));
    // Clearing the points leaves the planned route in place, whereas moving a point, as above,
    // takes it away.
    engine->ClearRoutePoints();
    EXPECT_FALSE(engine->HasStartPoint());
    EXPECT_TRUE(engine->HasRoute());
    engine->ClearRoute();
    EXPECT_FALSE(engine->HasRoute());
}

TEST_F(Engine, FindsViaPointsAndWaypointsOnScreen)
{
    ASSERT_TRUE(engine->AddViaPoint(LonAt(1000), LatAt(0), 0, U("途经点")));
    ASSERT_TRUE(engine->AddViaPoint(LonAt(2000), LatAt(400), 0, U("途经点")));
    EXPECT_EQ(engine->FindViaPoint(LonAt(2020), LatAt(410), view), 2);   // 4 and 2 pixels off
    EXPECT_EQ(engine->FindViaPoint(LonAt(1000), LatAt(-100), view), -1); // 20 pixels below
    // The hit area is not the same all round: 100 m north is 20 pixels above the point and still
    // counts, while the same distance below it misses.
    EXPECT_EQ(engine->FindViaPoint(LonAt(1000), LatAt(100), view), 1);   // on its pennant
    // Via points are numbered from 1 and close up after a deletion. The second one becomes number
    // 1, so there is no number 2 left to delete.
    EXPECT_TRUE(engine->DeleteViaPoint(1));
    EXPECT_FALSE(engine->DeleteViaPoint(2));
    EXPECT_EQ(engine->FindViaPoint(LonAt(2000), LatAt(400), view), 1);

    ASSERT_TRUE(engine->AddRouteLinePoint(LonAt(500), LatAt(200), U("甲"), 2));
    ASSERT_TRUE(engine->AddRouteLinePoint(LonAt(540), LatAt(200), U("乙"), 2));
    EXPECT_EQ(engine->GetRouteLinePointCount(), 2);
    // Measured across, the query lies 7 pixels from 甲 and 1 from 乙, and 1 pixel above both. The
    // distance must decide, not the order in which the points were added.
    EXPECT_EQ(engine->FindRouteLinePoint(LonAt(535), LatAt(205), view), 2); // the nearer one
    EXPECT_EQ(engine->FindRouteLinePoint(LonAt(800), LatAt(200), view), -1);
}

TEST_F(Engine, RouteDataRestoresTheRouteOrNothing)
{
    ASSERT_TRUE(planFrom(100, 0, 2900, 400));
    const int rows = engine->GetRoadBookCount();
    ASSERT_GT(rows, 2);
    int code = -1, distance = -1;
    const QString lastName = engine->GetRoadBookItem(rows - 1, code, distance);
    EXPECT_EQ(code, kTurnDestination);

    int length = 0;
    const std::uint8_t* data = engine->GetRouteData(length);
    ASSERT_NE(data, nullptr);
    // The bytes are copied before ReleaseRouteData, because the test feeds them in twice after the
    // engine has taken its buffer back.
    const std::vector<std::uint8_t> bytes(data, data + length);
    engine->ReleaseRouteData();

    // Damaged: the load fails and leaves no route behind.
    engine->ClearRoute();
    std::vector<std::uint8_t> damaged = bytes;
    // A single flipped bit in the middle still passes byte by byte; the load is refused only in
    // FinishRouteData, once all the data is there.
    damaged[bytes.size() / 2] ^= 0x40;
    for (std::uint8_t b : damaged)
        ASSERT_NE(engine->PutRouteDataByte(b), -1);
    EXPECT_FALSE(engine->FinishRouteData());
    EXPECT_FALSE(engine->HasRoute());

    // A foreign file is refused at its first byte; clearing starts the next load afresh.
    EXPECT_EQ(engine->PutRouteDataByte('P'), -1);
    engine->ClearRoute();
    // The points are cleared as well, so the start and destination seen after the load can only
    // have come from the data.
    engine->ClearRoutePoints();
    for (std::uint8_t b : bytes)
        ASSERT_NE(engine->PutRouteDataByte(b), -1);
    ASSERT_TRUE(engine->FinishRouteData());
    ASSERT_TRUE(engine->HasRoute());
    EXPECT_TRUE(engine->HasStartPoint());
    EXPECT_TRUE(engine->HasDestination());
    EXPECT_EQ(engine->GetRoadBookCount(), rows);
    EXPECT_EQ(engine->GetRoadBookItem(rows - 1, code, distance), lastName);
    // Rows count from 0, so this is one past the end: the name is empty, and the code is set to 0
    // instead of keeping its old value.
    EXPECT_EQ(engine->GetRoadBookItem(rows, code, distance), QString());
    EXPECT_EQ(code, 0);
    engine->ReleaseRoadBook();
}

TEST_F(Engine, ReroutesFromWhereTheVehicleLeftTheRoute)
{
    ASSERT_TRUE(planFrom(100, 0, 2900, 0));
    engine->SetRouteNavigation(1);
    ASSERT_TRUE(engine->IsRouteNavigating());
    // The drive is cut short of the crossing at 1000 m, so that the next fixes leave the route
    // there and not somewhere behind it.
    for (const GuidanceFix& f : DriveAlong(*engine->plannedRoute(), 20, 40))
        if (EastOf(GeoPointFromDegrees(f.lon, f.lat)) < 990)
            fix(f);
    // North up the cross street instead of on along 南街.
    for (double n : {50.0, 150.0, 200.0, 250.0})
        fix(FixAt(1000, n, 0, 40));
    engine->FinishPlanning();
    EXPECT_TRUE(said("您已偏离路线，正在重新规划"));
    EXPECT_TRUE(said("已为您重新规划路线"));
    ASSERT_TRUE(engine->IsRouteNavigating());
    const Route& fresh = *engine->plannedRoute();
    EXPECT_NEAR(EastOf(fresh.points.front()), 1000, 5);
    // The range admits a start at the fix 200 m or 250 m north but not at the one at 150 m, which
    // is 100 m from the middle value.
    EXPECT_NEAR(NorthOf(fresh.points.front()), 250, 60);
    EXPECT_NEAR(EastOf(fresh.points.back()), 2900, 5);

    // Driven to the end, the navigation ends with the arrival.
    for (const GuidanceFix& f : DriveAlong(fresh, 20, 40))
        fix(f);
    EXPECT_EQ(spoken.back().first, U("已到达目的地，本次导航结束"));
    EXPECT_FALSE(engine->IsRouteNavigating());
    EXPECT_TRUE(engine->HasRoute());
}

TEST_F(Engine, DrivingAwayReroutesAlongTheHeadingWithoutAStorm)
{
    ASSERT_TRUE(planFrom(100, 0, 2900, 0));
    engine->SetRouteNavigation(1);
    // 50 km/h at one fix a second: east along 南街, north up 横1路, then west along 北街, away
    // from the destination.
    constexpr double kStep = 14;
    // At 14 m a second the vehicle does 50.4 km/h. The three stretches hold 65 fixes up to 996 m
    // east, 28 up to 392 m north and 71 back to 6 m east.
    for (double e = 100; e < 1000; e += kStep)
        settledFix(FixAt(e, 0, 90, 50));
    for (double n = kStep; n < 400; n += kStep)
        settledFix(FixAt(1000, n, 0, 50));
    std::vector<GeoPoint> starts;
    for (double e = 1000 - kStep; e > 0; e -= kStep) {
        settledFix(FixAt(e, 400, 270, 50));
        const Route& r = *engine->plannedRoute();
        if (starts.empty() || starts.back() != r.points.front())
            starts.push_back(r.points.front());
    }

    std::vector<QString> rerouting;
    for (const auto& [text, flag] : spoken)
        if (text.contains(U("规划")))
            rerouting.push_back(text);
    const std::vector<QString> expected = {U("您已偏离路线，正在重新规划"), U("已为您重新规划路线"),
                                           U("您已偏离路线，正在重新规划"),
                                           U("已为您重新规划路线")};
    // The whole list is compared, in order: two warnings, each followed by its answer, for the two
    // turns the vehicle takes. A re-route started again from fix to fix would make the list longer
    // and fail here.
    EXPECT_EQ(rerouting, expected);
    // The last route leaves westwards, the way the vehicle drives, and it is still on it.
    const Route& last = *engine->plannedRoute();
    EXPECT_LT(EastOf(last.points[1]), EastOf(last.points[0]));
    EXPECT_NEAR(EastOf(last.points.back()), 2900, 5);
    EXPECT_FALSE(engine->guidance().offRoute());
}

TEST_F(Engine, SaysTurnRoundOnceWhenTheRouteRunsAgainstTheHeading)
{
    ASSERT_TRUE(planFrom(100, 0, 2900, 0));
    engine->SetRouteNavigation(1);
    // The route runs east from 100 m while the vehicle at 150 m heads west. The second fix, 10 m
    // farther west, is the same situation and must not bring the words again.
    fix(FixAt(150, 0, 270, 40));
    ASSERT_FALSE(spoken.empty());
    EXPECT_EQ(spoken.back().first, U("请调头"));
    fix(FixAt(140, 0, 270, 40));
    EXPECT_EQ(std::count_if(spoken.begin(), spoken.end(),
                            [](const auto& s) { return s.first == U("请调头"); }),
              1);
}

// The re-route is planned on the worker and handed back through the event loop; the fixes that
// come meanwhile guide on the new route once it is there, in the order they came.
TEST_F(Engine, FixesDuringARerouteGuideOnTheNewRoute)
{
    ASSERT_TRUE(planFrom(100, 0, 2900, 0));
    engine->SetRouteNavigation(1);
    for (const GuidanceFix& f : DriveAlong(*engine->plannedRoute(), 20, 40))
        if (EastOf(GeoPointFromDegrees(f.lon, f.lat)) < 990)
            fix(f);
    GuidanceFix leftAt;
    // The loop ends with the fix that starts the re-route, and leftAt keeps it: the twin needs
    // that very position and heading to arrive at the same route.
    for (double n = 20; n <= 400 && !engine->Rerouting(); n += 20) {
        leftAt = FixAt(1000, n, 0, 40);
        fix(leftAt);
    }
    ASSERT_TRUE(engine->Rerouting());
    EXPECT_EQ(spoken.back().first, U("您已偏离路线，正在重新规划"));

    // The route it will get, planned alike from the same fix by a second engine.
    NavigationEngine twin(map, [](const QString&, int) {}, {}, {});
    twin.SetEndPoint(LonAt(2900), LatAt(0), 0, 1, U("终点"));
    twin.OnGpsFix(leftAt.lon, leftAt.lat, leftAt.courseDeg, leftAt.speedKmh, 1);
    ASSERT_TRUE(twin.NavigateFromPosition(leftAt.lon, leftAt.lat, 1));
    const Route& expected = *twin.positionRoute();

    const std::size_t before = spoken.size();
    // No events are processed in this loop, so even a finished re-route cannot be handed over yet.
    // The two checks after it therefore do not depend on how fast the worker is.
    for (const GuidanceFix& f : DriveAlong(expected, 20, 40))
        fix(f);
    EXPECT_EQ(spoken.size(), before); // held, not guided on the old route
    EXPECT_EQ(engine->plannedRoute()->points.front(), At(100, 0));

    // The wait ends after 20 seconds, so a re-route that never comes back fails the test instead
    // of hanging it.
    QDeadlineTimer deadline(20000);
    while (engine->Rerouting() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_FALSE(engine->Rerouting());
    ASSERT_GT(spoken.size(), before + 1);
    // The count taken before the hold is also the index of the first text spoken after it, so the
    // answer must come ahead of any guidance from the held fixes.
    EXPECT_EQ(spoken[before].first, U("已为您重新规划路线"));
    EXPECT_EQ(engine->plannedRoute()->points, expected.points);
    // Every held fix was driven: the last one arrives.
    EXPECT_EQ(spoken.back().first, U("已到达目的地，本次导航结束"));
    EXPECT_FALSE(engine->IsRouteNavigating());
    EXPECT_EQ(std::count_if(spoken.begin(), spoken.end(),
                            [](const auto& s) { return s.first.contains(U("偏离")); }),
              1);
}

// Sheets loaded a moment before the first route point: the network is still being built on the
// worker; planning waits for it, and a map change while a re-route runs frees nothing under it.
TEST_F(Engine, PlansRightAfterTheSheetsLoad)
{
    MapData fresh;
    // The engine starts on an empty map and learns of the sheet through OnMapChanged. The points
    // and PlanRoute follow at once, with no wait in the test itself.
    NavigationEngine late(fresh, [](const QString&, int) {}, {}, {});
    fresh.addSheet(LadderSheet(), "测试");
    late.OnMapChanged();
    ASSERT_TRUE(late.SetStartPoint(LonAt(100), LatAt(0), 0, 1, U("起点")));
    ASSERT_TRUE(late.SetEndPoint(LonAt(2900), LatAt(0), 0, 1, U("终点")));
    ASSERT_TRUE(late.PlanRoute());
    EXPECT_NEAR(late.plannedRoute()->lengthM(), 2800, 5);

    late.SetRouteNavigation(1);
    late.OnGpsFix(LonAt(100), LatAt(0), 90, 40, 1);
    for (double n : {100.0, 200.0, 300.0, 400.0})
        late.OnGpsFix(LonAt(100), LatAt(n), 0, 40, 1);
    ASSERT_TRUE(late.Rerouting());
    // The map is emptied while the re-route is under way. It must still finish on the roads it
    // began with, which the end at 2900 m shows.
    fresh.clear();
    late.OnMapChanged();
    late.FinishPlanning();
    EXPECT_FALSE(late.Rerouting());
    EXPECT_NEAR(EastOf(late.plannedRoute()->points.back()), 2900, 5);
    // Points set now find no road in the emptied map.
    late.SetStartPoint(LonAt(100), LatAt(0), 0, 1, U("起点"));
    EXPECT_FALSE(late.PlanRoute());
}

TEST_F(Engine, WithoutAutoRerouteOnlyWarns)
{
    engine->SetAutoReroute(false);
    ASSERT_TRUE(planFrom(100, 0, 2900, 0));
    const std::vector<GeoPoint> before = engine->plannedRoute()->points;
    engine->SetRouteNavigation(1);
    fix(FixAt(100, 0, 90, 40));
    for (double n : {150.0, 200.0, 250.0, 300.0})
        fix(FixAt(1000, n, 0, 40));
    EXPECT_TRUE(said("您已偏离路线"));
    EXPECT_FALSE(said("已为您重新规划路线"));
    EXPECT_EQ(engine->plannedRoute()->points, before);
}

TEST_F(Engine, SimulationDrivesTheRouteWithPrompts)
{
    EXPECT_FALSE(engine->ControlSimulation(0, 0)); // nothing to drive
    ASSERT_TRUE(planFrom(100, 0, 2900, 400));
    engine->SetSimulationSpeed(72);
    // Command 0 starts a drive, 1 switches between pause and play, 2 stops and 3 puts the drive
    // away. The state reads 2 while driving, 1 while paused, 3 after the end or a stop, and 0
    // without a drive.
    ASSERT_TRUE(engine->ControlSimulation(0, 0));
    EXPECT_EQ(engine->GetSimulationState(), 2);
    EXPECT_TRUE(engine->SimulationOwnsVehicle());
    EXPECT_TRUE(spoken.empty()); // the first words come with the first step
    ASSERT_TRUE(engine->ControlSimulation(1, 0));
    EXPECT_EQ(engine->GetSimulationState(), 1);
    engine->AdvanceSimulation(5);
    EXPECT_DOUBLE_EQ(engine->simulation().progressM(), 0);
    ASSERT_TRUE(engine->ControlSimulation(1, 0));

    // A real fix meanwhile neither moves the drive nor guides it.
    fix(FixAt(3000, 3000, 0, 50));
    // At 72 km/h, or 20 m a second, the 2800 + 400 = 3200 m take about 160 steps of one second.
    // The limit of 400 only ends a drive that gets stuck.
    for (int i = 0; i < 400 && engine->GetSimulationState() == 2; ++i)
        engine->AdvanceSimulation(1);
    EXPECT_EQ(engine->GetSimulationState(), 3);
    EXPECT_FALSE(engine->SimulationOwnsVehicle());
    ASSERT_GE(spoken.size(), 3u);
    EXPECT_TRUE(spoken.front().first.startsWith(U("全程约")));
    EXPECT_EQ(spoken.front().second, 0);
    EXPECT_EQ(spoken.back().first, U("已到达目的地，本次导航结束"));
    ASSERT_GT(vehicle.size(), 100u);
    EXPECT_NEAR(EastOf(GeoPointFromDegrees(vehicle.back().first, vehicle.back().second)), 2900, 5);

    EXPECT_FALSE(engine->ControlSimulation(2, 0));
    ASSERT_TRUE(engine->ControlSimulation(0, 0)); // once more from the start
    ASSERT_TRUE(engine->ControlSimulation(2, 0));
    EXPECT_EQ(engine->GetSimulationState(), 3);
    // Play after stop drives again from the beginning.
    ASSERT_TRUE(engine->ControlSimulation(1, 0));
    EXPECT_EQ(engine->GetSimulationState(), 2);
    EXPECT_DOUBLE_EQ(engine->simulation().progressM(), 0);
    ASSERT_TRUE(engine->ControlSimulation(2, 0));
    EXPECT_TRUE(engine->ControlSimulation(3, 0));
    EXPECT_EQ(engine->GetSimulationState(), 0);
    EXPECT_FALSE(engine->ControlSimulation(7, 0));

    // Clearing the route ends a drive along it.
    ASSERT_TRUE(engine->ControlSimulation(0, 0));
    engine->ClearRoute();
    EXPECT_EQ(engine->GetSimulationState(), 0);
}

TEST_F(Engine, GuidancePanelCountsDownAlongTheDrive)
{
    // The time is passed in rather than read from a clock, so the arrival can be checked to the
    // second.
    const QDateTime now(QDate(2026, 5, 1), QTime(14, 0));
    EXPECT_FALSE(engine->guidancePanel(now).shown);
    ASSERT_TRUE(planFrom(100, 0, 2900, 400));
    const double length = engine->plannedRoute()->lengthM();
    const double time = engine->plannedRoute()->timeS();
    engine->SetSimulationSpeed(72);
    ASSERT_TRUE(engine->ControlSimulation(0, 0));
    GuidancePanel panel = engine->guidancePanel(now);
    ASSERT_TRUE(panel.shown);
    EXPECT_NEAR(panel.remainingM, length, 1);
    EXPECT_EQ(panel.remainingText(),
              QString::fromUtf8("剩余 %1公里").arg(length / 1000, 0, 'f', 1));
    EXPECT_EQ(panel.arrival, now.addSecs(std::lround(time)));
    EXPECT_EQ(panel.speedText(), QString("72km/h"));

    double before = panel.remainingM, beforeS = panel.remainingS;
    // Each step of 10 seconds covers about 200 m, so the drive lasts some 16 steps. Distance and
    // time left must both fall at every one; the panel is hidden at the end, and its figures are
    // then not compared.
    while (engine->GetSimulationState() == 2) {
        engine->AdvanceSimulation(10);
        panel = engine->guidancePanel(now);
        if (!panel.shown)
            break;
        EXPECT_LT(panel.remainingM, before);
        EXPECT_LT(panel.remainingS, beforeS);
        before = panel.remainingM;
        beforeS = panel.remainingS;
    }
    EXPECT_FALSE(panel.shown) << "hidden once the drive is over";

    // Near the end it counts in metres.
    GuidancePanel last;
    // The 847 m are shown rounded, as 850. The arrival is 14:03:40, and the seconds are cut off,
    // not rounded up to 14:04.
    last.remainingM = 847;
    last.arrival = now.addSecs(3 * 60 + 40);
    EXPECT_EQ(last.remainingText(), QString::fromUtf8("剩余 850米"));
    EXPECT_EQ(last.arrivalText(), QString::fromUtf8("预计到达 14:03"));
}

TEST_F(Engine, OneKeyNavigationTakesTheNearestByRoad)
{
    fix(FixAt(100, 0, 90, 30));
    // The last argument picks the kind of place: 0 asks for hospitals and 4 below for
    // supermarkets, while 5 is refused. By road 南街医院 wins with 400 m against 600 m, though 北街医院 is
    // nearer in a straight line.
    ASSERT_TRUE(engine->NavigateToNearest(LonAt(100), LatAt(0), 2, 0));
    EXPECT_TRUE(engine->HasPositionRoute());
    EXPECT_TRUE(engine->IsPositionRouteNavigating());
    EXPECT_FALSE(engine->HasRoute());
    EXPECT_EQ(spoken.back().first, U("最近的医院：南街医院"));
    EXPECT_NEAR(EastOf(engine->positionRoute()->points.back()), 500, 5);

    EXPECT_FALSE(engine->NavigateToNearest(LonAt(100), LatAt(0), 2, 4));
    EXPECT_EQ(spoken.back().first, U("附近没有找到超市"));
    EXPECT_FALSE(engine->NavigateToNearest(LonAt(100), LatAt(0), 2, 5));
    // The refusals left the route to the hospital as it was.
    EXPECT_TRUE(engine->IsPositionRouteNavigating());
}

TEST_F(Engine, OneKeyNavigationLeavesAlongTheHeadingAndBecomesTheDestination)
{
    ASSERT_TRUE(planFrom(100, 0, 2900, 0));
    // Westwards at 300 m, away from both hospitals.
    fix(FixAt(300, 0, 270, 40));
    // Turning round would bring the vehicle to 南街医院 in 200 m. Keeping its heading, it reaches 北街医院
    // after 300 + 400 + 100 = 800 m by 横0路, so a first stretch to the west shows that the heading
    // counted.
    ASSERT_TRUE(engine->NavigateToNearest(LonAt(300), LatAt(0), 2, 0));
    const Route& route = *engine->positionRoute();
    EXPECT_LT(EastOf(route.points[1]), EastOf(route.points[0]));
    EXPECT_FALSE(engine->HasRoute());

    // The hospital replaced the destination set before.
    const GeoPoint hospital = route.points.back();
    // This call plans to the stored destination, so ending at the same point shows that the
    // hospital took the place of the one at 2900 m.
    ASSERT_TRUE(engine->NavigateFromPosition(LonAt(300), LatAt(0), 2));
    EXPECT_EQ(engine->positionRoute()->points.back(), hospital);
}

TEST_F(Engine, OneNavigationAtATime)
{
    EXPECT_FALSE(engine->NavigateFromPosition(LonAt(100), LatAt(0), 2)); // no destination
    engine->SetEndPoint(LonAt(2900), LatAt(400), 0, 1, U("终点"));
    ASSERT_TRUE(engine->NavigateFromPosition(LonAt(100), LatAt(0), 2));
    EXPECT_TRUE(engine->IsPositionRouteNavigating());
    EXPECT_EQ(engine->positionRoute()->preference, RoutePreference::Time);

    engine->AddRouteLinePoint(LonAt(500), LatAt(200), U("甲"), 2);
    EXPECT_FALSE(engine->PlanRouteLine()); // one waypoint is no line
    engine->AddRouteLinePoint(LonAt(1500), LatAt(200), U("乙"), 2);
    EXPECT_TRUE(engine->PlanRouteLine());
    EXPECT_EQ(spoken.back().first, U("航线全长约1公里，共2个航路点"));
    // Switching one navigation on switches the other off but keeps its route, which is why the
    // position route can be taken up again below without new planning.
    engine->SetRouteLineNavigation(1);
    EXPECT_TRUE(engine->IsRouteLineNavigating());
    EXPECT_FALSE(engine->IsPositionRouteNavigating());
    EXPECT_TRUE(engine->HasPositionRoute());

    engine->SetRouteNavigation(1); // no planned route: nothing changes
    EXPECT_TRUE(engine->IsRouteLineNavigating());
    engine->SetPositionRouteNavigation(1);
    EXPECT_TRUE(engine->IsPositionRouteNavigating());
    EXPECT_FALSE(engine->IsRouteLineNavigating());
    engine->SetPositionRouteNavigation(0);
    EXPECT_FALSE(engine->Guiding());

    engine->SetRouteLineNavigation(1);
    engine->ClearRouteLine();
    EXPECT_FALSE(engine->IsRouteLineNavigating());
    EXPECT_EQ(engine->GetRouteLinePointCount(), 0);
}

TEST_F(Engine, PaintsItsOverlays)
{
    engine->AddViaPoint(LonAt(2000), LatAt(0), 0, U("途经点"));
    ASSERT_TRUE(planFrom(100, 0, 2900, 400));
    engine->AddRouteLinePoint(LonAt(500), LatAt(200), U("甲"), 2);
    engine->AddRouteLinePoint(LonAt(1500), LatAt(300), U("乙"), 2);
    engine->SetRouteNavigation(1);
    fix(FixAt(300, 0, 90, 40));
    for (bool perspective : {false, true}) {
        view.setPerspective(perspective);
        QImage image(800, 600, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        engine->Paint(painter, view, perspective);
        painter.end();
        int drawn = 0;
        // Looking at every fourth pixel both ways gives 200 by 150, or 30000 samples. More than
        // 200 of them must differ from the white fill, in the flat view as well as in perspective.
        for (int y = 0; y < image.height(); y += 4)
            for (int x = 0; x < image.width(); x += 4)
                drawn += image.pixel(x, y) != qRgb(255, 255, 255);
        EXPECT_GT(drawn, 200) << perspective;
    }
}

} // namespace
