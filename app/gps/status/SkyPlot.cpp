/*
 * Draws the sky plot in two styles, both starting from the same grid over a square background.
 * DrawSkyPlot ANDs a small mark into the picture for each satellite; DrawSystemsPlot paints
 * coloured dots with numbers, and DrawSnrBars adds bars in the same colours. ShowsSystems tells
 * the caller which style suits the list. Positions are in pixels of the plot, whose radius is half
 * the background's width, so fitting it to a widget is left to the caller. A missing or oblong
 * background ends in a null image.
 */
#include "gps/status/SkyPlot.h"

#include <QFont>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943334;
// Side of the mark on the plot. DrawSkyPlot scales the mark to twice this before HalveByAnd brings
// it down.
constexpr int kMarkSize = 8;

// Sine and cosine of whole degrees, exact at the quarter turns, so that the
// zenith and the four horizon points do not miss their pixel by rounding.
int QuarterTurn(int degrees)
{
    // The second remainder brings negative angles into range: -90 becomes 270, quarter 3, whose
    // sine in the table is -1.
    const int turned = ((degrees % 360) + 360) % 360;
    return turned % 90 == 0 ? turned / 90 : -1;
}

double SinDegrees(int degrees)
{
    static constexpr double kQuarters[] = {0.0, 1.0, 0.0, -1.0};
    const int quarter = QuarterTurn(degrees);
    return quarter >= 0 ? kQuarters[quarter] : std::sin(degrees * kRadiansPerDegree);
}

double CosDegrees(int degrees)
{
    static constexpr double kQuarters[] = {1.0, 0.0, -1.0, 0.0};
    const int quarter = QuarterTurn(degrees);
    return quarter >= 0 ? kQuarters[quarter] : std::cos(degrees * kRadiansPerDegree);
}

// Shrinks by half as a stretch onto white-on-black masks does: each pixel is
// the AND of the 2 x 2 block it replaces, so thin dark lines survive.
QImage HalveByAnd(const QImage& image)
{
    const QImage source = image.convertToFormat(QImage::Format_RGB32);
    // An odd last row or column is dropped, so the 2 x 2 blocks never reach outside the source.
    QImage half(source.width() / 2, source.height() / 2, QImage::Format_RGB32);
    for (int y = 0; y < half.height(); ++y) {
        const auto* upper = reinterpret_cast<const QRgb*>(source.constScanLine(2 * y));
        const auto* lower = reinterpret_cast<const QRgb*>(source.constScanLine(2 * y + 1));
        auto* out = reinterpret_cast<QRgb*>(half.scanLine(y));
        for (int x = 0; x < half.width(); ++x)
            out[x] = upper[2 * x] & upper[2 * x + 1] & lower[2 * x] & lower[2 * x + 1];
    }
    return half;
}

// White mark pixels leave the plot as it is and black ones blacken it, so the mark needs no
// transparency. Clipping is needed because a satellite on the eastern horizon lies at x = 2r, one
// past the last column of an even-sized plot. Both images must have 32-bit pixels.
void AndInto(QImage& plot, const QImage& mark, QPoint topLeft)
{
    const QRect area = QRect(topLeft, mark.size()).intersected(plot.rect());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto* out = reinterpret_cast<QRgb*>(plot.scanLine(y));
        const auto* in = reinterpret_cast<const QRgb*>(mark.constScanLine(y - topLeft.y()));
        for (int x = area.left(); x <= area.right(); ++x)
            out[x] &= in[x - topLeft.x()] | 0xFF000000u;
    }
}

// The background with the blue circles and cross; null when it is missing or
// not square.
QImage DrawGrid(const QImage& background)
{
    if (background.isNull() || background.width() != background.height())
        return {};
    // Painting happens on a copy, so the caller's background stays clean, and the format is the
    // one AndInto expects.
    QImage plot = background.convertToFormat(QImage::Format_RGB32);
    const int r = plot.width() / 2;
    QPainter painter(&plot);
    painter.setPen(QPen(QColor(0, 0, 255), 1));
    painter.setBrush(Qt::NoBrush);
    // A plot 240 wide gets circles of radius 120, 80 and 30.
    for (const int radius : {r, 2 * (r / 3), r / 4})
        painter.drawEllipse(QPoint(r, r), radius, radius);
    painter.drawLine(r, 0, r, 2 * r);
    painter.drawLine(0, r, 2 * r, r);
    return plot;
}

constexpr int kFullBarSnr = 60;

} // namespace

QRect SkyPlotSquare(int width, int height)
{
    if (width <= 0 || height <= 0)
        return {};
    // The longer side is shared out as margins: 300 x 200 gives a square of 200 at x = 50, and 200
    // x 300 one at y = 50.
    const int side = std::min(width, height);
    if (height < width)
        return {(width - side) / 2, 0, side, side};
    return {0, (height - side) / 2, side, side};
}

QPoint SatellitePosition(int radius, const GPSSatellite& satellite)
{
    const double r = radius;
    // The direction is projected flat onto the ground: elevation 90 falls on the centre and
    // elevation 0 on the rim. Azimuth runs clockwise from the top, so with radius 120 a satellite
    // at elevation 0 and azimuth 90 lands at (240, 120).
    const double ground = r * CosDegrees(satellite.elevation);
    return {static_cast<int>(r + ground * SinDegrees(satellite.azimuth)),
            static_cast<int>(r - ground * CosDegrees(satellite.azimuth))};
}

QImage BackgroundImage(const HoroscopeBitmap& bitmap)
{
    if (bitmap.width <= 0 || bitmap.height <= 0)
        return {};
    QImage image(bitmap.width, bitmap.height, QImage::Format_RGB32);
    for (int y = 0; y < bitmap.height; ++y) {
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < bitmap.width; ++x) {
            // The bitmap counts rows from the bottom and the image from the top, hence the flip;
            // the bytes come as blue, green, red.
            const std::uint8_t* bgr = bitmap.Pixel(x, bitmap.height - 1 - y);
            out[x] = qRgb(bgr[2], bgr[1], bgr[0]);
        }
    }
    return image;
}

QImage SatelliteMark()
{
    // A satellite: a body between two solar panels, on white.
    QImage mark(16, 16, QImage::Format_RGB32);
    // White is neutral when the mark is ANDed into the plot, so only the figure shows.
    mark.fill(Qt::white);
    QPainter painter(&mark);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 40, 160));
    painter.drawRect(0, 4, 4, 8);
    painter.drawRect(12, 4, 4, 8);
    painter.setBrush(QColor(200, 0, 0));
    painter.drawRect(4, 7, 8, 2);
    painter.drawRect(5, 3, 6, 10);
    painter.setBrush(QColor(0, 0, 0));
    painter.drawRect(7, 0, 2, 3);
    return mark;
}

QImage DrawSkyPlot(const QImage& background, const std::vector<GPSSatellite>& satellites,
                   const QImage& mark)
{
    QImage plot = DrawGrid(background);
    if (plot.isNull())
        return plot;
    const int r = plot.width() / 2;
    // Prepared once for all satellites; its top left corner goes to each satellite's position.
    const QImage small = HalveByAnd(mark.scaled(2 * kMarkSize, 2 * kMarkSize));
    for (const GPSSatellite& satellite : satellites)
        AndInto(plot, small, SatellitePosition(r, satellite));
    return plot;
}

bool ShowsSystems(const std::vector<GPSSatellite>& satellites)
{
    // An empty list gives false and so keeps the plain plot.
    return std::any_of(satellites.begin(), satellites.end(),
                       [](const GPSSatellite& s) { return s.system != kGpsTalker; });
}

QColor SystemColour(const NmeaTalker& system)
{
    // "BD" and "GB" share one red. A talker not listed here falls through to the grey at the end.
    static const struct
    {
        NmeaTalker system;
        QColor colour;
    } kColours[] = {
        {{'G', 'P'}, QColor(0, 110, 220)},  {{'B', 'D'}, QColor(210, 30, 30)},
        {{'G', 'B'}, QColor(210, 30, 30)},  {{'G', 'L'}, QColor(230, 130, 0)},
        {{'G', 'A'}, QColor(130, 50, 180)},
    };
    for (const auto& entry : kColours) {
        if (entry.system == system)
            return entry.colour;
    }
    return QColor(90, 90, 90);
}

QImage DrawSystemsPlot(const QImage& background, const std::vector<GPSSatellite>& satellites)
{
    QImage plot = DrawGrid(background);
    if (plot.isNull())
        return plot;
    const int r = plot.width() / 2;
    // Dot and text follow the plot's size but keep a readable minimum: radius 120 gives a dot
    // radius of 5 and text of 12 pixels, radius 24 gives 2 and 6.
    const int dot = std::max(2, r / 24);
    QPainter painter(&plot);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font = painter.font();
    font.setPixelSize(std::max(6, r / 10));
    painter.setFont(font);
    for (const GPSSatellite& satellite : satellites) {
        const QPoint at = SatellitePosition(r, satellite);
        const QColor colour = SystemColour(satellite.system);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawEllipse(at, dot, dot);
        painter.setPen(colour);
        // The number starts just right of the dot, with its baseline at the dot's top.
        painter.drawText(at + QPoint(dot + 1, -dot), QString::number(satellite.prn));
    }
    return plot;
}

void DrawSnrBars(QPainter& painter, const QRect& area, const std::vector<GPSSatellite>& satellites)
{
    if (satellites.empty() || area.isEmpty())
        return;
    // At least 8, which also keeps the font's pixel size below positive.
    const int labelHeight = std::max(8, area.height() / 5);
    QFont font = painter.font();
    font.setPixelSize(labelHeight - 1);
    painter.setFont(font);
    // Whole pixels per satellite: 12 satellites on 240 give slots of 20 with bars 18 wide. A
    // remainder stays empty at the right. The list is not empty here, so the division is valid.
    const int slot = area.width() / static_cast<int>(satellites.size());
    const int barArea = area.height() - labelHeight;
    for (std::size_t i = 0; i < satellites.size(); ++i) {
        const GPSSatellite& satellite = satellites[i];
        const QColor colour = SystemColour(satellite.system);
        const int left = area.left() + static_cast<int>(i) * slot;
        // Multiplied before dividing to keep the precision: with a bar area of 48, an SNR of 30
        // gives 24 pixels, and anything from 60 up fills all 48.
        const int height = std::min<int>(satellite.snr, kFullBarSnr) * barArea / kFullBarSnr;
        painter.fillRect(left + 1, area.top() + barArea - height, std::max(1, slot - 2), height,
                         colour);
        painter.setPen(colour);
        painter.drawText(QRect(left, area.top() + barArea, slot, labelHeight), Qt::AlignCenter,
                         QString::number(satellite.prn));
    }
}
