// The control's route, navigation and playback operations reach the navigation part with the
// map, the voice, the vehicle and the view wired.

#include "keldamap/control/KeldaMapControl.h"
#include "keldamap/core/Mercator.h"
#include "keldamap/core/tests/TempProgramFolder.h"
#include "keldamap/navigation/NavigationEngine.h"
#include "keldamap/places/PlaceEngine.h"

#include <gtest/gtest.h>

namespace {

// The fixture sheet's street grid: lines at (i + 0.5) / 6 of its half-degree square.
double GridLon(int i)
{
    return 116.0 + 0.5 * (i + 0.5) / 6;
}
double GridLat(int i)
{
    return 39.5 + 0.5 * (i + 0.5) / 6;
}

// Looks through the whole log for a prefix. A match tells that a prompt was asked for at some time
// since the control was built, not when or in what order.
bool Said(const KeldaMapControl& map, const QString& start)
{
    for (const auto& e : map.voice().log())
        if (e.text.startsWith(start))
            return true;
    return false;
}

TEST(KeldaMapControlNavigationTest, TheControlForwardsToTheNavigationPart)
{
    TempProgramFolder program;
    KeldaMapControl map(program.folder(), program.mapFolder());
    map.resize(800, 600);
    map.ShowVehicle(1);
    CKeldaMap& engine = map;

    ASSERT_TRUE(engine.SetStartPoint(GridLon(0), GridLat(0), 0, 1, QStringLiteral("起点")));
    ASSERT_TRUE(engine.AddViaPoint(GridLon(3), GridLat(0), 0, QStringLiteral("途经点")));
    ASSERT_TRUE(engine.SetEndPoint(GridLon(5), GridLat(4), 0, 1, QStringLiteral("终点")));
    ASSERT_TRUE(engine.PlanRoute());
    EXPECT_TRUE(engine.HasRoute());
    EXPECT_GT(engine.GetRoadBookCount(), 2);
    // Hit tests use the control's own view.
    map.SetMapView(GridLon(3), GridLat(0), 20);
    EXPECT_EQ(engine.FindViaPoint(GridLon(3), GridLat(0)), 1);

    // A simulated drive moves the vehicle and speaks; the view follows it.
    engine.SetSimulationSpeed(200);
    ASSERT_TRUE(engine.ControlSimulation(0, 0));
    EXPECT_EQ(engine.GetSimulationState(), 2);
    // The drive is stepped by hand, without the event loop. State 2 is running and 3 is arrived;
    // the cap of 2000 steps turns a drive that never arrives into a failed check instead of a
    // hang.
    for (int i = 0; i < 2000 && engine.GetSimulationState() == 2; ++i)
        map.navigation().AdvanceSimulation(1);
    EXPECT_EQ(engine.GetSimulationState(), 3);
    EXPECT_TRUE(Said(map, QString::fromUtf8("全程约")));
    EXPECT_TRUE(Said(map, QString::fromUtf8("已到达途经点")));
    EXPECT_TRUE(Said(map, QString::fromUtf8("已到达目的地")));
    EXPECT_NEAR(map.GetMapCenterLongitude(), GridLon(5), 1e-3);
    EXPECT_NEAR(map.GetMapCenterLatitude(), GridLat(4), 1e-3);
    EXPECT_TRUE(map.VehicleShown());
    engine.ControlSimulation(3, 0);
    // ShowVehicle(1) is still in force here. Asking for the vehicle is not enough: it also needs a
    // position, and clearing the drive took away the only one.
    EXPECT_FALSE(map.VehicleShown()) << "no receiver: no vehicle once the drive is cleared";

    // Fixes drive the navigation of the route.
    engine.SetRouteNavigation(1);
    ASSERT_TRUE(engine.IsRouteNavigating());
    const kelda::Route& route = *map.navigation().plannedRoute();
    // The fixes run from 0 to 1975 m in steps of 25 and come from the route itself, with its own
    // course, so they stay on it. The last one leaves 75 m of slack for the progress check of
    // 1900.
    for (double s = 0; s < 2000; s += 25) {
        double course = 0;
        const kelda::GeoPoint p = route.pointAt(s, &course);
        engine.SetGpsFix(kelda::UnitsToDegrees(p.lon), kelda::UnitsToDegrees(p.lat), 0, course, 40,
                         2026, 12, 18, 9, 0, 0, 5, 1, 1);
    }
    EXPECT_TRUE(Said(map, QString::fromUtf8("前方")));
    EXPECT_TRUE(map.navigation().guidance().progressM() > 1900);

    // One-key navigation finds the fixture's hospital.
    ASSERT_TRUE(engine.NavigateToNearest(GridLon(1), GridLat(1), 2, 0));
    // The two kinds of navigation exclude each other: starting the one to a found place ends the
    // one along the planned route.
    EXPECT_TRUE(engine.IsPositionRouteNavigating());
    EXPECT_FALSE(engine.IsRouteNavigating());
    EXPECT_TRUE(Said(map, QString::fromUtf8("最近的医院：人民医院")));

    engine.ClearRoutePoints();
    engine.ClearRoute();
    EXPECT_FALSE(engine.HasRoute());
    EXPECT_FALSE(engine.HasPositionRoute());
}

} // namespace

TEST(KeldaMapControlNavigationTest, NavigationStartsAtStreetLevelAndStoredRoutesShowWhole)
{
    TempProgramFolder program;
    KeldaMapControl map(program.folder(), program.mapFolder());
    map.resize(800, 600);
    CKeldaMap& engine = map;
    ASSERT_TRUE(engine.SetStartPoint(GridLon(0), GridLat(0), 0, 1, QStringLiteral("起点")));
    ASSERT_TRUE(engine.SetEndPoint(GridLon(5), GridLat(4), 0, 1, QStringLiteral("终点")));
    ASSERT_TRUE(engine.PlanRoute());
    int length = 0;
    const std::uint8_t* data = engine.GetRouteData(length);
    ASSERT_NE(data, nullptr);
    // Copied because ClearRoute runs before the bytes are fed back, and the pointer belongs to the
    // engine.
    const std::vector<std::uint8_t> bytes(data, data + length);

    // A far coarser scale and another centre, so the checks below pass only if starting navigation
    // moves the view.
    map.SetMapView(GridLon(2), GridLat(2), 500);
    engine.SetGpsFix(GridLon(0), GridLat(0), 0, 90, 30, 2026, 12, 18, 9, 0, 0, 5, 1, 1);
    engine.SetRouteNavigation(1);
    // The viewport's scale is in Mercator metres, which are stretched away from the equator. At
    // this latitude a ground metre is about 0.77 of one, hence the factor.
    const double groundMpp = map.viewport().metresPerPixel() * kelda::GroundScaleAt(GridLat(0));
    EXPECT_NEAR(groundMpp, kelda::PlaceEngine::kStreetMetresPerPixel, 0.01);
    EXPECT_NEAR(map.GetMapCenterLongitude(), GridLon(0), 1e-4);

    // Restored, the route is shown whole: both ends on screen.
    engine.SetRouteNavigation(0);
    engine.ClearRoute();
    // The route goes back one byte at a time; -1 would be a refusal, and the route exists again
    // only once FinishRouteData has accepted the whole.
    for (std::uint8_t b : bytes)
        ASSERT_NE(engine.PutRouteDataByte(b), -1);
    ASSERT_TRUE(engine.FinishRouteData());
    for (const auto& [lon, lat] : {std::pair(GridLon(0), GridLat(0)), {GridLon(5), GridLat(4)}}) {
        const kelda::ScreenPoint s =
            map.viewport().worldToScreen(kelda::WorldFromDegrees(lon, lat));
        EXPECT_TRUE(s.x >= 0 && s.x <= 800 && s.y >= 0 && s.y <= 600) << lon << ' ' << lat;
    }
}
