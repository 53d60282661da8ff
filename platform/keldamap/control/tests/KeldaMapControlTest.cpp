/*
 * Drives the map control from outside, through its setters and synthetic mouse events, and checks
 * it through its getters, the prompt log and the pixels it draws. Apart from the test without
 * sheets, each test gets a fresh program folder and a control of 800 by 600, so pixel (400, 300)
 * is the centre. Drawing is judged by counting sampled pixels that differ between two images.
 * grab() gives what the widget shows now, which may be a quick frame while the view moves;
 * renderImage() gives the full draw, and waitForRest lets the first catch up with the second.
 * Settings are checked by building another control on the same folder.
 */
#include "keldamap/control/KeldaMapControl.h"

#include "keldamap/core/tests/TempProgramFolder.h"
#include "sheet/GeoMath.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMouseEvent>
#include <QtGui/QGuiApplication>
#include <cmath>
#include <gtest/gtest.h>

namespace {

class KeldaMapControlTest : public ::testing::Test
{
public:
    // Declared before the map, which takes its folders from it: it is built first and removed
    // last.
    TempProgramFolder program;
    KeldaMapControl map{program.folder(), program.mapFolder()};

    void SetUp() override { map.resize(800, 600); }

    // sendEvent delivers directly, so the effect of the click can be checked as soon as this
    // returns. The release carries no held buttons, because that argument is the state after the
    // event.
    void click(int x, int y)
    {
        const QPointF at(x, y);
        QMouseEvent press(QEvent::MouseButtonPress, at, map.mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, map.mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&map, &press);
        QCoreApplication::sendEvent(&map, &release);
    }

    // Long enough for a moving view to be drawn in full.
    static void waitForRest()
    {
        QElapsedTimer rest;
        rest.start();
        // No event loop runs in a test, so the control's timers fire only while events are
        // processed here.
        while (rest.elapsed() < 600)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }

    // Sampled pixels whose colours differ by more than `tolerance` in a channel.
    static int CountDiffering(const QImage& a, const QImage& b, int tolerance = 0)
    {
        // Takes every fourth pixel both ways: an 800 by 600 image gives 200 * 150 = 30000 samples,
        // the number to hold the tests' thresholds against. Image b must be at least as large as
        // a. With a tolerance of 48, channel values 100 and 148 still count as equal, 100 and 149
        // do not.
        int n = 0;
        for (int y = 0; y < a.height(); y += 4)
            for (int x = 0; x < a.width(); x += 4) {
                const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                n += std::abs(qRed(p) - qRed(q)) > tolerance ||
                     std::abs(qGreen(p) - qGreen(q)) > tolerance ||
                     std::abs(qBlue(p) - qBlue(q)) > tolerance;
            }
        return n;
    }
};

} // namespace

TEST_F(KeldaMapControlTest, LoadsTheInstalledSheetsAndShowsOne)
{
    EXPECT_EQ(map.mapData().sheets().size(), 2u);
    ASSERT_TRUE(map.ShowMapSheet(202));
    EXPECT_NEAR(map.GetMapCenterLongitude(), 116.75, 0.01);
    EXPECT_NEAR(map.GetMapCenterLatitude(), 39.75, 0.01);
    EXPECT_FALSE(map.ShowMapSheet(999));

    // The search pages' refresh: the region under the centre and its cities.
    const int region =
        map.FindRegionAt(map.GetMapCenterLongitude(), map.GetMapCenterLatitude(), 200);
    EXPECT_EQ(region, 3);
    map.SetSearchRegion(region);
    EXPECT_EQ(map.GetCityCount(), 1);
    EXPECT_EQ(map.GetCityName(0), QString::fromUtf8("和平区"));
    EXPECT_EQ(map.GetCurrentCityIndex(), 0);
    // An index past the last city gives an empty name, not a failure.
    EXPECT_EQ(map.GetCityName(5), QString());
    map.SetSearchRegion(40); // ignored
    EXPECT_EQ(map.GetCityCount(), 1);
}

TEST_F(KeldaMapControlTest, GettersReturnWhatWasSet)
{
    map.SetViewOffset(0, 50, 0, 0);
    map.SetViewMode(3);
    EXPECT_EQ(map.GetViewMode(), 3);
    // An unknown mode is ignored and the one set before stays; display modes and mouse tools below
    // keep the same rule.
    map.SetViewMode(7);
    EXPECT_EQ(map.GetViewMode(), 3);
    map.SetViewMode(1);
    EXPECT_EQ(map.GetViewMode(), 1);
    map.SetDisplayMode(1);
    EXPECT_EQ(map.GetDisplayMode(), 1);
    map.SetDisplayMode(3);
    EXPECT_EQ(map.GetDisplayMode(), 1);
    // Tool 1 comes last, so it is the one the refused tool 9 below must leave in place.
    for (int tool : {0, 2, 3, 4, 1}) {
        map.SetMouseTool(tool);
        EXPECT_EQ(map.GetMouseTool(), tool);
    }
    map.SetMouseTool(9);
    EXPECT_EQ(map.GetMouseTool(), 1);

    map.SetOffRouteDistance(250);
    EXPECT_EQ(map.GetOffRouteDistance(), 250);
    map.SetAutoReroute(false);
    EXPECT_FALSE(map.GetAutoReroute());
    map.SetRecordTrack(true);
    EXPECT_TRUE(map.GetRecordTrack());
}

TEST_F(KeldaMapControlTest, ZoomAndPanMoveTheMapAsTheViewAsks)
{
    map.ZoomAt(1.5, 120, 80, 1); // longitude and latitude: becomes the centre
    // The sum works out to 120, the longitude passed in.
    EXPECT_NEAR(map.GetMapCenterLongitude(), 116.75 - 116.75 + 120, 1e-9);
    map.ShowMapSheet(101);
    // With 0 as the last argument the position is a pixel, and the ground under that pixel must
    // stay put while the scale changes around it.
    const double lon = map.ScreenToLongitude(100, 100), lat = map.ScreenToLatitude(100, 100);
    map.ZoomAt(0.75, 100, 100, 0);
    EXPECT_NEAR(map.ScreenToLongitude(100, 100), lon, 1e-7);
    EXPECT_NEAR(map.ScreenToLatitude(100, 100), lat, 1e-7);
    const double west = map.GetMapCenterLongitude();
    map.PanBy(-50, 0);
    EXPECT_LT(map.GetMapCenterLongitude(), west);
    map.ZoomAt(-1, 1, 1, 0); // refused
    map.ZoomAt(2, 1, 1, 5);
}

// A drag or a wheel zoom shows the last frame moved at once; the map is drawn in full again
// when the movement rests or the drag ends.
TEST_F(KeldaMapControlTest, MovingViewShowsTheLastFrameAndSharpensAtRest)
{
    map.show();
    map.SetMapView(116.25, 39.75, 60);
    const QImage before = map.grab().toImage();

    map.ZoomAt(1.5, 400, 300, 0);
    // Grabbed before any event is processed, so the full draw has had no chance to replace the
    // scaled frame.
    const QImage scaled = map.grab().toImage();
    waitForRest();
    const QImage sharp = map.grab().toImage();
    EXPECT_GT(CountDiffering(before, scaled), 1000);
    EXPECT_GT(CountDiffering(scaled, sharp), 100); // the scaled frame was a stand-in
    EXPECT_EQ(CountDiffering(sharp, map.renderImage().convertToFormat(sharp.format())), 0);

    // A drag: the point under the pointer stays under it; after the release the map is drawn
    // as a fresh view of the place would be.
    const double lon = map.ScreenToLongitude(300, 200), lat = map.ScreenToLatitude(300, 200);
    auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
        QMouseEvent e(type, at, map.mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(&map, &e);
    };
    send(QEvent::MouseButtonPress, {300, 200}, Qt::LeftButton);
    // Ten steps of 13 and 7 pixels end at (430, 270), exactly where the button is released. The
    // grab in each step makes the control paint its moving frame, so the final image has something
    // to replace.
    for (int i = 1; i <= 10; ++i) {
        send(QEvent::MouseMove, {300.0 + 13 * i, 200.0 + 7 * i}, Qt::LeftButton);
        map.grab();
    }
    send(QEvent::MouseButtonRelease, {430, 270}, Qt::NoButton);
    EXPECT_NEAR(map.ScreenToLongitude(430, 270), lon, 1e-9);
    EXPECT_NEAR(map.ScreenToLatitude(430, 270), lat, 1e-9);
    const QImage dragged = map.grab().toImage();
    // A control that never moved serves as the reference; it gets the dragged map's centre and
    // ground scale.
    KeldaMapControl fresh{program.folder(), program.mapFolder()};
    fresh.resize(800, 600);
    fresh.SetMapView(map.GetMapCenterLongitude(), map.GetMapCenterLatitude(),
                     map.viewport().groundMetresPerPixel());
    // Up to rounding of the view's centre, which tints smoothed edges a little.
    EXPECT_EQ(CountDiffering(dragged, fresh.renderImage().convertToFormat(dragged.format()), 8), 0);
}

// Heading-up and bird's-eye turn the map with the course and keep the vehicle at the view point.
TEST_F(KeldaMapControlTest, FollowModesTurnWithTheCourseAndRoundTripCoordinates)
{
    map.ShowMapSheet(101);
    for (int mode : {1, 2, 3}) {
        SCOPED_TRACE(mode);
        map.SetViewOffset(0, mode == 3 ? 50 : 0, 0, 0);
        map.SetViewMode(mode);
        map.SetGpsFix(116.2, 39.7, 0, 90, 40, 2024, 5, 1, 8, 30, 0, 5, 1, 1);
        // Mode 1 neither follows nor turns, so for it only the round trip of coordinates is
        // checked.
        if (mode != 1) {
            EXPECT_NEAR(map.GetMapCenterLongitude(), 116.2, 1e-9);
            EXPECT_NEAR(map.viewport().rotation(), 90, 1e-9);
        }
        // Pixel to degrees and back must return the same pixel, also with the map rotated by 90
        // degrees and, in mode 3, tilted.
        for (auto [x, y] : {std::pair{10, 590}, {400, 300}, {790, 420}}) {
            const double lon = map.ScreenToLongitude(x, y), lat = map.ScreenToLatitude(x, y);
            const kelda::ScreenPoint back =
                map.viewport().worldToScreen(kelda::WorldFromDegrees(lon, lat));
            EXPECT_NEAR(back.x, x, 1e-6);
            EXPECT_NEAR(back.y, y, 1e-6);
        }
    }
    // The view is still following in mode 3, so a fix that was taken would have moved the centre.
    map.SetGpsFix(std::nan(""), 39.7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 1, 1); // ignored
    EXPECT_NEAR(map.GetMapCenterLongitude(), 116.2, 1e-9);
}

// While the view follows the vehicle heading-up, the ground comes from tiles; at rest the frame
// is the full draw.
TEST_F(KeldaMapControlTest, FollowedVehicleDrawsFromTilesAndSharpensAtRest)
{
    map.show();
    map.SetMapView(116.25, 39.75, 10);
    map.SetViewMode(2);
    map.SetGpsFix(116.25, 39.75, 0, 37, 40, 2024, 5, 1, 8, 30, 0, 5, 1, 1);
    // As with the zoom above, the grab has to come before the event loop runs, or the full draw
    // might already be there.
    const QImage moving = map.grab().toImage();
    waitForRest();
    const QImage sharp = map.grab().toImage();
    EXPECT_GT(CountDiffering(moving, sharp), 0);       // a stand-in while moving
    // Fewer than 300 of 30000 samples, one in a hundred, may be off by more than 48 in a channel.
    EXPECT_LT(CountDiffering(moving, sharp, 48), 300); // of the same map
}

TEST_F(KeldaMapControlTest, DrawsRoadsInDayAndNightPalettes)
{
    map.SetMapView(116.25, 39.75, 60);
    const QImage day = map.renderImage();
    EXPECT_GT(map.lastRenderStats().segments, 50);
    EXPECT_GT(map.lastRenderStats().labels, 0);
    map.SetDisplayMode(1);
    const QImage night = map.renderImage();
    EXPECT_GT(CountDiffering(day, night), 10000);

    // The statistics describe the latest draw, so the count is saved before the next renderImage
    // replaces it.
    const int segments = map.lastRenderStats().segments;
    map.SetLayerVisible(0, 4, 0); // city streets, the grid of the fixture
    map.SetLayerVisible(0, 2, 0); // its main road
    // The new visibility is applied here, before the map is drawn again.
    map.RefreshLayers();
    const QImage withoutStreets = map.renderImage();
    EXPECT_LT(map.lastRenderStats().segments, segments);
    EXPECT_GT(CountDiffering(night, withoutStreets), 300);

    map.SetViewOffset(0, 50, 0, 0);
    map.SetViewMode(3);
    const QImage birdsEye = map.renderImage();
    EXPECT_GT(CountDiffering(withoutStreets, birdsEye), 3000);
}

TEST_F(KeldaMapControlTest, MeasuresCoordinatesAndDistances)
{
    map.SetMapView(116.25, 39.75, 10);
    map.SetMouseTool(3);
    click(400, 300);
    EXPECT_TRUE(map.MeasurementText().contains(QString::fromUtf8("116.25")))
        << map.MeasurementText().toStdString();

    map.SetMouseTool(4);
    EXPECT_TRUE(map.MeasurementText().isEmpty()) << "a new measurement starts clean";
    click(100, 300);
    click(400, 300); // 300 px at 10 m per pixel
    EXPECT_EQ(map.MeasurementText(), QString::fromUtf8("总长: 3.00 公里"));
    // Another 50 px adds 0.5 km, so the total sums the legs. The straight line from the first
    // point would be about 304 px, or 3.04 km.
    click(400, 350);
    EXPECT_EQ(map.MeasurementText(), QString::fromUtf8("总长: 3.50 公里"));
    EXPECT_EQ(map.cursor().shape(), Qt::CrossCursor);
    // The double-click that ends a measurement chooses tool 1: the total stays up.
    map.SetMouseTool(1);
    EXPECT_EQ(map.MeasurementText(), QString::fromUtf8("总长: 3.50 公里"));
    EXPECT_EQ(map.cursor().shape(), Qt::ArrowCursor);

    click(600, 300); // centre on the click, which also clears the total
    EXPECT_TRUE(map.MeasurementText().isEmpty());
    // The click is 200 px right of the centre, 2000 m at this scale. A degree of longitude at
    // 39.75 is about 85.6 km, so the centre moves by about 0.0234 degrees; the tolerance of 1e-4
    // is less than one pixel.
    EXPECT_NEAR(map.GetMapCenterLongitude(),
                116.25 + 200 * 10 / (111319.5 * std::cos(39.75 * kelda::kPi / 180)), 1e-4);
}

TEST_F(KeldaMapControlTest, SpeaksInTheBackgroundAndKeepsEveryPrompt)
{
    map.SetVoiceVolume(12); // clamped to 9
    map.Speak(QString::fromUtf8("前方300米右转"), 1);
    map.Speak(QString::fromUtf8("欢迎使用导航控件!"), 0);
    map.Speak(QString(), 0); // nothing to say
    // The length of each prompt is filled in by the background thread and stays -1 until then, so
    // the log is read only after the wait.
    ASSERT_TRUE(map.voice().waitUntilIdle(10000));
    const auto log = map.voice().log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].text, QString::fromUtf8("前方300米右转"));
    EXPECT_TRUE(log[0].interrupting);
    // The log holds the volume in force when the prompt was asked for, after clamping.
    EXPECT_EQ(log[0].volume, 9);
    EXPECT_FALSE(log[1].interrupting);
    if (!map.voice().audible()) { // synthesised into nothing: the length shows it was spoken
        EXPECT_GT(log[1].audioMs, 300);
    }
}

TEST_F(KeldaMapControlTest, SettingsLastFromOneStartToTheNext)
{
    // A fresh folder gives the control's own defaults. The volume is 4 here, although a
    // VoicePrompter by itself starts at 7.
    EXPECT_EQ(map.GetRoutePreference(), 1);
    EXPECT_EQ(map.GetVoiceVolume(), 4);
    EXPECT_EQ(map.GetVoiceSpeed(), 5);
    EXPECT_DOUBLE_EQ(map.GetSimulationSpeed(), 80);
    map.SetRoutePreference(2);
    map.SetOffRouteDistance(250);
    map.SetSimulationSpeed(140);
    map.SetVoiceVolume(7);
    map.SetVoiceSpeed(2);
    map.SetVoiceMute(1);
    map.Speak(QString::fromUtf8("静音时只显示"), 1);
    EXPECT_TRUE(map.voice().log().empty()) << "muted: shown, not spoken";

    // The first control is still alive, so the settings must have been written when they were set,
    // not when it is destroyed.
    KeldaMapControl next(program.folder(), program.mapFolder());
    EXPECT_EQ(next.GetRoutePreference(), 2);
    EXPECT_DOUBLE_EQ(next.GetOffRouteDistance(), 250);
    EXPECT_DOUBLE_EQ(next.GetSimulationSpeed(), 140);
    EXPECT_EQ(next.GetVoiceVolume(), 7);
    EXPECT_EQ(next.GetVoiceSpeed(), 2);
    EXPECT_TRUE(next.GetVoiceMute());

    // A damaged file gives the defaults for what it cannot say and keeps the rest.
    QFile file(program.folder() + "/Conf/navigation.conf");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Preference 7 is out of range and "nan" is no usable speed, so both fall back to their
    // defaults, 1 and 80, while the volume of 3 is kept.
    file.write("routePreference=7\nofRouteMetres=x\nsimulationKmh=nan\nvoiceVolume=3\n\x01\xff=\n");
    file.close();
    KeldaMapControl damaged(program.folder(), program.mapFolder());
    EXPECT_EQ(damaged.GetRoutePreference(), 1);
    EXPECT_DOUBLE_EQ(damaged.GetSimulationSpeed(), 80);
    EXPECT_EQ(damaged.GetVoiceVolume(), 3);
    // Muting was switched on above, but the rewritten file no longer mentions it, so the default
    // applies.
    EXPECT_FALSE(damaged.GetVoiceMute());
}

TEST_F(KeldaMapControlTest, AnAddressBookMarkGoesWithItsEntry)
{
    ASSERT_TRUE(map.AddAddressBookEntry(400, 300, 1, 12, {}, {}, QString::fromUtf8("加油"), {}));
    // The label has the same pixel and text as the entry. The calls below name only the address
    // book, yet they hide, show and remove this mark.
    ASSERT_TRUE(map.AddMapLabel(400, 300, QString::fromUtf8("加油"), 5, 1, 0));
    EXPECT_EQ(map.GetAddressBookType(0), 12);
    const QImage marked = map.renderImage();
    map.SetAddressBookMarksVisible(0); // 不显示所有
    const QImage hidden = map.renderImage();
    EXPECT_GT(CountDiffering(marked, hidden), 20);
    map.SetAddressBookMarksVisible(1);
    EXPECT_EQ(CountDiffering(marked, map.renderImage()), 0);
    ASSERT_TRUE(map.DeleteAddressBookEntry(0));
    EXPECT_EQ(CountDiffering(hidden, map.renderImage()), 0) << "deleted, its mark went with it";
}

TEST_F(KeldaMapControlTest, LaterEngineFamiliesRefuseClearly)
{
    EXPECT_FALSE(map.PlanRoute());
    EXPECT_FALSE(map.HasRoute());
    EXPECT_EQ(map.FindViaPoint(116.2, 39.7), -1);
    EXPECT_EQ(map.SearchByKeyword(0, QString::fromUtf8("医院")), 0);
    EXPECT_EQ(map.GetAddressBookCount(), 0);
    // Starts at 5 to show that the length is set to 0 when there is no route, not left alone.
    int length = 5;
    EXPECT_EQ(map.GetRouteData(length), nullptr);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(map.GetSimulationState(), 0);
    EXPECT_TRUE(map.AddMapLabel(10, 10, QString::fromUtf8("我家"), 5, 1, 0));
    EXPECT_FALSE(map.AddMapLabel(10, 10, QString(), 5, 1, 0));
}

TEST(KeldaMapControlWithoutSheets, StartsEmptyAndRefusesSheets)
{
    TempProgramFolder program(false);
    KeldaMapControl map(program.folder(), program.folder() + "/no-such-folder");
    map.resize(320, 240);
    EXPECT_TRUE(map.mapData().sheets().empty());
    EXPECT_FALSE(map.ShowMapSheet(101));
    // Without sheets there is no region, which is 0, and no current city, which is -1; drawing
    // still gives an image.
    EXPECT_EQ(map.FindRegionAt(116.4, 39.9, 200), 0);
    EXPECT_EQ(map.GetCityCount(), 0);
    EXPECT_EQ(map.GetCurrentCityIndex(), -1);
    EXPECT_FALSE(map.renderImage().isNull());
    EXPECT_FALSE(map.SetVehicleBitmap(program.folder() + "/Arrow.bmp"));
}

TEST_F(KeldaMapControlTest, VehicleBitmapIsDrawnWithoutItsBackground)
{
    // A bitmap has no alpha: its corner colour (white) is the background.
    QImage arrow(32, 32, QImage::Format_RGB32);
    arrow.fill(Qt::white);
    // A red square of 8 by 8 pixels in the middle, with 12 pixels of white around it.
    for (int y = 12; y < 20; ++y)
        for (int x = 12; x < 20; ++x)
            arrow.setPixel(x, y, qRgb(255, 0, 0));
    const QString path = program.folder() + "/Arrow.bmp";
    ASSERT_TRUE(arrow.save(path, "BMP"));
    ASSERT_TRUE(map.SetVehicleBitmap(path));
    // A file that is no picture is refused and the arrow loaded before stays, as the red pixel
    // below shows.
    EXPECT_FALSE(map.SetVehicleBitmap(program.folder() + "/map/sheets.lst"));

    map.SetMapView(116.25, 39.75, 20);
    // The fix comes before both draws, so the vehicle is the only thing that differs between them.
    map.SetGpsFix(116.25, 39.75, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 1, 1);
    const QImage without = map.renderImage();
    map.ShowVehicle(1);
    const QImage with = map.renderImage();
    EXPECT_EQ(with.pixel(400, 300), qRgb(255, 0, 0));
    // Drawn centred, the bitmap reaches 16 pixels to the left and up, so this pixel falls on its
    // white border and must show the map beneath.
    EXPECT_EQ(with.pixel(400 - 14, 300 - 14), without.pixel(400 - 14, 300 - 14));
}
