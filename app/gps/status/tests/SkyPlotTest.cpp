/*
 * Checks the sky plot at two levels. The drawing functions are called directly on small images of
 * one colour, and single pixels are read back at positions worked out from the radius. The page
 * tests write a background file into a temporary folder, build a CGPSHoroscopeDlg on it and
 * compare a grab of the widget. A FakeGpsConnection stands in for the main frame where satellites
 * are needed.
 */
#include "gps/status/SkyPlot.h"

#include "BitmapFixtures.h"
#include "FakeGpsConnection.h"
#include "gps/status/GPSHoroscopeDlg.h"
#include "shell/PageDirectory.h"
#include "shell/PrivateMessage.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The system and SNR keep their defaults, which the tests below rely on as GPS with an SNR of 0.
GPSSatellite Satellite(int elevation, int azimuth)
{
    GPSSatellite satellite;
    satellite.prn = 7;
    satellite.elevation = static_cast<std::uint8_t>(elevation);
    satellite.azimuth = static_cast<std::int16_t>(azimuth);
    return satellite;
}

QImage Plain(int side, QRgb colour)
{
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// QRect's bottom() and right() are the last row and column inside the area, hence the <= in both
// loops. An empty area gives true.
bool AllPixels(const QImage& image, const QRect& area, QRgb colour)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixel(x, y) != colour)
                return false;
    return true;
}

// The alpha byte is FF because pixel() reports the pixels of an RGB32 image as opaque.
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kBlack = 0xFF000000;
constexpr QRgb kBlue = 0xFF0000FF;

// An odd remainder is rounded down: for 200 x 301 the top margin is 101 / 2 = 50.
TEST(SkyPlotTest, ThePlotTakesTheLargestCentredSquare)
{
    EXPECT_TRUE(SkyPlotSquare(0, 200).isEmpty());
    EXPECT_TRUE(SkyPlotSquare(200, 0).isEmpty());
    EXPECT_EQ(SkyPlotSquare(300, 200), QRect(50, 0, 200, 200));
    EXPECT_EQ(SkyPlotSquare(200, 301), QRect(0, 50, 200, 200));
    EXPECT_EQ(SkyPlotSquare(120, 120), QRect(0, 0, 120, 120));
}

// At the zenith cos(elevation) is 0, so the azimuth must not matter. For elevation 30 to the west,
// x = 100 - 86.6 = 13.4, which is cut to 13.
TEST(SkyPlotTest, NorthIsUpAndEastIsRight)
{
    const int r = 100;
    const struct
    {
        int elevation;
        int azimuth;
        QPoint expected;
    } cases[] = {
        {90, 0, {100, 100}},   {90, 123, {100, 100}}, {90, 270, {100, 100}}, // zenith
        {0, 0, {100, 0}},      {0, 90, {200, 100}},   {0, 180, {100, 200}},  {0, 270, {0, 100}},
        {0, 360, {100, 0}},    {30, 90, {186, 100}}, // 100 + 86.6, cut toward zero
        {30, 180, {100, 186}}, {30, 270, {13, 100}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SatellitePosition(r, Satellite(c.elevation, c.azimuth)), c.expected)
            << "elevation " << c.elevation << ", azimuth " << c.azimuth;
}

// A side of 101 gives R = 50, with circles of radius 50, 2 * (50 / 3) = 32 and 50 / 4 = 12 in
// integer arithmetic. The circles are probed on row r - 1, since row r is blue from the cross
// anyway.
TEST(SkyPlotTest, DrawsCirclesCrossAndMarksCombinedByAnd)
{
    const QImage black = Plain(16, kBlack);
    const QImage plot = DrawSkyPlot(Plain(101, kWhite), {Satellite(90, 0), Satellite(0, 0)}, black);
    ASSERT_EQ(plot.size(), QSize(101, 101));
    const int r = 50;
    // The cross and the circles in blue.
    EXPECT_EQ(plot.pixel(r, 20), kBlue);
    EXPECT_EQ(plot.pixel(20, r), kBlue);
    EXPECT_EQ(plot.pixel(r + r / 4, 30), kWhite);
    EXPECT_EQ(plot.pixel(r + 2 * (r / 3), r - 1), kBlue);
    EXPECT_EQ(plot.pixel(r + r / 4, r - 1), kBlue);
    // The zenith mark hangs from the centre, the north horizon mark from the top.
    EXPECT_TRUE(AllPixels(plot, QRect(r, r, 8, 8), kBlack));
    // Column r + 8 is the first one right of the mark, so it stays white only if the 16 x 16 mark
    // was shrunk to 8 x 8.
    EXPECT_EQ(plot.pixel(r + 8, r + 4), kWhite);
    EXPECT_TRUE(AllPixels(plot, QRect(r, 0, 8, 8), kBlack));

    // White parts of a mark leave the plot as it is.
    QImage halfWhite = Plain(16, kWhite);
    for (int y = 0; y < 16; ++y)
        for (int x = 8; x < 16; ++x)
            halfWhite.setPixel(x, y, kBlack);
    // After shrinking, columns 0 to 3 of the mark are white and 4 to 7 black. The probes at 0, 2
    // and 5 therefore read the untouched cross, the untouched background and the black half.
    const QImage half = DrawSkyPlot(Plain(101, 0xFF80C0FF), {Satellite(90, 0)}, halfWhite);
    EXPECT_EQ(half.pixel(r, r + 3), kBlue);
    EXPECT_EQ(half.pixel(r + 2, r + 3), 0xFF80C0FFu);
    EXPECT_EQ(half.pixel(r + 5, r + 3), kBlack);
}

// With R = 50 the marks start at (100, 50) and (50, 100), just past the last column and row, 99.
// Nothing of them may show up inside the picture.
TEST(SkyPlotTest, MarksBeyondThePictureAreClipped)
{
    const QImage plot =
        DrawSkyPlot(Plain(100, kWhite), {Satellite(0, 90), Satellite(0, 180)}, Plain(16, kBlack));
    ASSERT_FALSE(plot.isNull());
    EXPECT_EQ(plot.pixel(99, 52), kWhite);
}

TEST(SkyPlotTest, ANonSquareOrMissingPictureGivesNoPlot)
{
    EXPECT_TRUE(DrawSkyPlot(QImage(), {}, SatelliteMark()).isNull());
    // One extra row is enough to be refused.
    QImage tall(200, 201, QImage::Format_RGB32);
    tall.fill(kWhite);
    EXPECT_TRUE(DrawSkyPlot(tall, {}, SatelliteMark()).isNull());
}

// Each test gets its own temporary folder, so there is no background until the test writes one.
class SkyPlotPageTest : public ::testing::Test
{
protected:
    QString Folder() const { return dir.path() + QLatin1Char('/'); }

    // Returns void because ASSERT_TRUE needs that. A failure ends only this helper, not the
    // calling test. The folder is made first, since opening a file does not create it.
    void WriteBackground(const QByteArray& bytes) const
    {
        QDir().mkpath(Folder() + QStringLiteral("Conf"));
        QFile file(Folder() + QLatin1String(CGPSHoroscopeDlg::kBackgroundFile));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // What the page shows at 300 x 200.
    static QImage Shown(CGPSHoroscopeDlg& page)
    {
        page.resize(300, 200);
        // A known grey makes the parts of the page that the plot leaves free recognisable. At this
        // size the plot's square is 200 wide and starts at x = 50.
        page.setPalette(QPalette(QColor(0xC0, 0xC0, 0xC0)));
        return page.grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    QTemporaryDir dir;
};

TEST_F(SkyPlotPageTest, SatelliteMessagesCopyTheFramesList)
{
    WriteBackground(PlainBitmap(64, 64, 0xFFFFFF));
    // Declared before the page so that it outlives it, as locals are destroyed in reverse order.
    FakeGpsConnection frame;
    CGPSHoroscopeDlg page(Folder());
    // The list is filled after the page is built, so the page cannot have copied it in its
    // constructor.
    frame.satellites = {Satellite(45, 10), Satellite(10, 200)};
    ASSERT_EQ(FindPage(PageRole::SkyPlot), &page);
    SendPrivateMessage(FindPage(PageRole::SkyPlot), WM_GPS_SATELLITES);
    ASSERT_EQ(page.Satellites().size(), 2u);
    EXPECT_EQ(page.Satellites()[1].azimuth, 200);

    const QImage shown = Shown(page);
    // The plot fills the centred square; the sides keep the page's colour.
    EXPECT_EQ(shown.pixel(10, 100), 0xFFC0C0C0u);
    EXPECT_EQ(shown.pixel(70, 20), kWhite);
}

// The picture itself loads, so Background() is not null; it is the drawing that refuses the shape.
TEST_F(SkyPlotPageTest, APictureThatIsNotSquareLeavesThePageBlank)
{
    WriteBackground(PlainBitmap(200, 201, 0xFFFFFF));
    CGPSHoroscopeDlg page(Folder());
    EXPECT_FALSE(page.Background().isNull());
    const QImage shown = Shown(page);
    EXPECT_TRUE(AllPixels(shown, shown.rect(), 0xFFC0C0C0u));
}

TEST_F(SkyPlotPageTest, AMissingOrBrokenPictureLeavesThePageBlank)
{
    {
        // The inner scope destroys this page before the file is written and a second page is
        // built.
        CGPSHoroscopeDlg page(Folder());
        EXPECT_TRUE(page.Background().isNull());
    }
    // 100 bytes keep the 54 bytes of headers but only 46 bytes of pixels, so the reader refuses
    // the file.
    WriteBackground(PlainBitmap(64, 64, 0xFFFFFF).left(100));
    CGPSHoroscopeDlg page(Folder());
    EXPECT_TRUE(page.Background().isNull());
    const QImage shown = Shown(page);
    EXPECT_TRUE(AllPixels(shown, shown.rect(), 0xFFC0C0C0u));
}

} // namespace

namespace {

TEST(SkyPlotTest, SeveralSystemsAreDrawnInTheirColoursWithSnrBars)
{
    GPSSatellite gps = Satellite(90, 0);
    GPSSatellite beidou = Satellite(0, 90); // on the horizon to the east
    beidou.system = {'B', 'D'};
    beidou.snr = 60;
    EXPECT_FALSE(ShowsSystems({gps})) << "GPS alone is drawn as always";
    ASSERT_TRUE(ShowsSystems({gps, beidou}));
    EXPECT_NE(SystemColour(gps.system), SystemColour(beidou.system));

    // With R = 48 the eastern horizon lies at (96, 48), one column past the image. The dot must
    // still reach (95, 47), unlike a mark hung by its top-left corner.
    const QImage plot = DrawSystemsPlot(Plain(96, 0xFFFFFFFF), {gps, beidou});
    ASSERT_EQ(plot.size(), QSize(96, 96));
    EXPECT_EQ(plot.pixelColor(48, 48), SystemColour(gps.system)) << "a dot at the zenith";
    EXPECT_EQ(plot.pixelColor(95, 47), SystemColour(beidou.system));
    EXPECT_TRUE(DrawSystemsPlot(QImage(), {beidou}).isNull());

    QImage bars(40, 50, QImage::Format_RGB32);
    bars.fill(Qt::white);
    {
        // The painter's scope ends before the pixels are read, so that painting on the image is
        // finished.
        QPainter painter(&bars);
        DrawSnrBars(painter, bars.rect(), {gps, beidou});
    }
    // Two satellites share 40 pixels, so each bar has a 20-pixel slot and x = 10 and x = 30 are
    // the middles.
    EXPECT_EQ(bars.pixelColor(10, 39), QColor(Qt::white)) << "SNR 0 draws no bar";
    EXPECT_EQ(bars.pixelColor(30, 1), SystemColour(beidou.system)) << "60 dB fills the height";
}

} // namespace
