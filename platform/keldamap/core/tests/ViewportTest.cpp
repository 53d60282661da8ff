/*
 * Checks Viewport's mappings between screen pixels, ground points and world points. A shared
 * builder turns each row of a mode table into a view 1280 by 720 pixels at 3 metres per pixel,
 * which the tests then project through, rotate, zoom or pan. Expected positions follow from that
 * size and scale, so changing either breaks the numbers below.
 */
#include "keldamap/core/Viewport.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace kelda;

namespace {

struct ModeCase
{
    const char* name;
    double rotation;
    bool perspective;
    int offsetY;
};

Viewport MakeViewport(const ModeCase& m)
{
    Viewport vp;
    vp.setSize(1280, 720);
    vp.setCenter(WorldFromDegrees(116.40, 39.90));
    vp.setMetresPerPixel(3.0);
    vp.setRotation(m.rotation);
    vp.setPerspective(m.perspective);
    vp.setOffset(0, m.offsetY);
    return vp;
}

// Tests pick rows by position, 0 for the flat view and 2 for the perspective one, so the order
// matters.
const ModeCase kModes[] = {
    {"north-up", 0, false, 0},
    {"heading-up", 63.5, false, 0},
    {"bird's-eye", 237.0, true, 50},
};

} // namespace

// Screen to geographic and back lands on the same pixel in every view mode, and geographic to
// screen and back on the same place.
TEST(Viewport, ScreenAndGeographicRoundTripInEveryMode)
{
    const ScreenPoint pixels[] = {{0, 719}, {640, 360}, {1279, 719}, {100, 500}, {1200, 420}};
    for (const ModeCase& m : kModes) {
        SCOPED_TRACE(m.name);
        const Viewport vp = MakeViewport(m);
        for (const ScreenPoint& s : pixels) {
            GroundPoint g;
            // Fatal on failure, so no pixel without ground under it goes on to the world
            // conversion.
            ASSERT_TRUE(vp.screenToGround(s, g));
            const WorldPoint w = vp.screenToWorld(s);
            const double lon = LongitudeOfWorld(w), lat = LatitudeOfWorld(w);
            const ScreenPoint back = vp.worldToScreen(WorldFromDegrees(lon, lat));
            EXPECT_NEAR(back.x, s.x, 1e-6);
            EXPECT_NEAR(back.y, s.y, 1e-6);
        }
        const ScreenPoint centre = vp.worldToScreen(vp.center());
        EXPECT_NEAR(centre.x, 640, 1e-9);
        // A positive offset moves the centre down: row 410 in the bird's-eye mode.
        EXPECT_NEAR(centre.y, 360 + m.offsetY, 1e-9);
    }
}

TEST(Viewport, HeadingUpPutsTheCourseAtTheTopOfTheScreen)
{
    Viewport vp = MakeViewport(kModes[0]);
    vp.setRotation(90); // driving east
    const WorldPoint east{vp.center().x + 300, vp.center().y};
    const ScreenPoint s = vp.worldToScreen(east);
    EXPECT_NEAR(s.x, 640, 1e-9);
    // 300 m at 3 m per pixel is 100 pixels, upwards from row 360.
    EXPECT_NEAR(s.y, 260, 1e-9);
}

TEST(Viewport, BirdsEyeIsAPerspective)
{
    Viewport vp = MakeViewport(kModes[2]);
    vp.setRotation(0);
    // Equal ground steps ahead shrink on the screen, and nothing above the horizon is ground.
    const double y1 = vp.groundToScreen({0, 100}).y, y2 = vp.groundToScreen({0, 200}).y;
    const double y3 = vp.groundToScreen({0, 300}).y;
    // Screen y grows downwards, so each difference is a positive gap; a flat view would make the
    // gaps equal and fail.
    EXPECT_LT(y1 - y2, vp.groundToScreen({0, 0}).y - y1);
    EXPECT_LT(y2 - y3, y1 - y2);
    EXPECT_LT(vp.horizonY(), vp.farEdgeY());
    GroundPoint g;
    EXPECT_FALSE(vp.screenToGround({640, vp.horizonY() - 5}, g));
    // Even a refused pixel must leave a finite v behind.
    EXPECT_TRUE(std::isfinite(g.v));
    // A ground point's width shrinks with distance like its depth scale.
    const double near = vp.groundToScreen({100, 0}).x - vp.groundToScreen({0, 0}).x;
    const double far = vp.groundToScreen({100, 400}).x - vp.groundToScreen({0, 400}).x;
    EXPECT_NEAR(far / near, vp.depthScale(400), 1e-9);
}

TEST(Viewport, ZoomKeepsThePointUnderThePixelAndPanMovesTheView)
{
    for (const ModeCase& m : kModes) {
        SCOPED_TRACE(m.name);
        Viewport vp = MakeViewport(m);
        // Well off the centre, so a zoom about the centre would fail here.
        const ScreenPoint at{900, 600};
        const WorldPoint before = vp.screenToWorld(at);
        vp.zoomAt(1.5, at);
        // The factor divides the scale: 3.0 / 1.5.
        EXPECT_NEAR(vp.metresPerPixel(), 2.0, 1e-12);
        const WorldPoint after = vp.screenToWorld(at);
        EXPECT_NEAR(after.x, before.x, 1e-6);
        EXPECT_NEAR(after.y, before.y, 1e-6);

        vp.zoomAt(0, at); // refused
        vp.zoomAt(-2, at);
        EXPECT_NEAR(vp.metresPerPixel(), 2.0, 1e-12);
    }
    Viewport vp = MakeViewport(kModes[0]);
    const WorldPoint c = vp.center();
    vp.panBy(-50, 0); // the view moves west: the centre's longitude falls
    // 50 pixels at 3 m each.
    EXPECT_NEAR(vp.center().x, c.x - 150, 1e-9);
    vp.panBy(0, 50); // and south
    EXPECT_NEAR(vp.center().y, c.y - 150, 1e-9);
}
