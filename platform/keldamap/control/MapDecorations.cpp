/*
 * Paints the fixed furniture of the map view with QPainter, in pixels of a view whose size the
 * caller passes in. Places are worked out from the view's edges on each call, so nothing is kept
 * between paints. The area functions and the drawing functions share the same constants, which
 * keeps the reserved areas and the painted marks together. The painter's font, pen and brush are
 * left changed, except by the north arrow, which restores them.
 */
#include "keldamap/control/MapDecorations.h"

#include <QFontMetricsF>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <cmath>

namespace kelda {
namespace {

// The north arrow's centre from the top right corner and its radius; the scale bar's origin
// from the bottom left corner and its longest length.
constexpr double kCompassInset = 32, kCompassRadius = 20;
constexpr double kScaleBarLeft = 14, kScaleBarBottom = 18, kScaleBarMaxLength = 120;

} // namespace

// Metres are rounded to whole numbers below 1000, kilometres above that.
QString DistanceText(double metres)
{
    if (metres < 1000)
        return QString::number(std::lround(metres)) + QString::fromUtf8(" 米");
    const double km = metres / 1000.0;
    // Two decimals below 10 km; one below 100 km unless the value lies within 0.05 of a whole
    // number; otherwise none. So 2000 m gives "2.00 公里", 20.03 km gives "20 公里" and 20.3 km gives
    // "20.3 公里".
    const int decimals = km < 10 ? 2 : km < 100 && std::fabs(km - std::round(km)) > 0.05 ? 1 : 0;
    return QString::number(km, 'f', decimals) + QString::fromUtf8(" 公里");
}

// In a view 600 high this spans y 558 to 586 and x 10 to 138, around a bar at y 582 that runs from
// x 14 to at most 134.
QRectF ScaleBarArea(QSize size)
{
    // The bar with its ticks and the text above it, at the longest length.
    return {kScaleBarLeft - 4, size.height() - kScaleBarBottom - 24, kScaleBarMaxLength + 8, 28};
}

// DrawNorthArrow takes its centre from here, so moving this area moves the arrow too. In a view
// 800 wide it is 40 pixels square from (748, 12), with its centre at (768, 32).
QRectF NorthArrowArea(QSize size)
{
    return {size.width() - kCompassInset - kCompassRadius, kCompassInset - kCompassRadius,
            2 * kCompassRadius, 2 * kCompassRadius};
}

// The scale must be above zero, as lengths are divided by it.
void DrawScaleBar(QPainter& p, const MapStyle& style, QSize size, double groundMetresPerPixel)
{
    const double mpp = groundMetresPerPixel;
    // The candidates rise steadily, so the last one that fits is the longest. At 10 metres per
    // pixel 1000 m takes 100 pixels and fits, 2000 m would take 200 and does not, so the bar
    // stands for 1000 m. The 1 stays when no candidate fits.
    double length = 1;
    for (double decade = 1; decade < 1e8; decade *= 10)
        for (double step : {1.0, 2.0, 5.0})
            if (step * decade / mpp <= kScaleBarMaxLength)
                length = step * decade;
    const double pixels = length / mpp;
    const QPointF origin(kScaleBarLeft, size.height() - kScaleBarBottom);
    p.setPen(QPen(style.textHalo, 5, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(origin, origin + QPointF(pixels, 0));
    p.setPen(QPen(style.text, 2, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(origin, origin + QPointF(pixels, 0));
    p.drawLine(origin + QPointF(0, -5), origin + QPointF(0, 1));
    p.drawLine(origin + QPointF(pixels, -5), origin + QPointF(pixels, 1));
    QFont font = p.font();
    font.setPixelSize(12);
    p.setFont(font);
    const QString text = DistanceText(length);
    const QPointF textAt = origin + QPointF(4, -7);
    // Text as a path can be stroked: the halo goes down first and the filled letters over it, so
    // the halo does not eat into them.
    QPainterPath path;
    path.addText(textAt, font, text);
    p.setPen(QPen(style.textHalo, 3));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.setPen(Qt::NoPen);
    p.setBrush(style.text);
    p.drawPath(path);
}

void DrawNotices(QPainter& p, const MapStyle& style, QSize size, const QStringList& notices)
{
    QFont font = p.font();
    font.setPixelSize(12);
    p.setFont(font);
    int bottom = size.height() - 8;
    // Walked backwards, as the last notice is placed first. Boxes are 18 high and 22 apart,
    // leaving gaps of 4 pixels.
    for (auto it = notices.rbegin(); it != notices.rend(); ++it, bottom -= 22) {
        const QRect box(size.width() - 260, bottom - 18, 250, 18);
        p.setPen(Qt::NoPen);
        p.setBrush(style.night ? QColor(20, 26, 34, 200) : QColor(255, 255, 255, 200));
        p.drawRoundedRect(box, 4, 4);
        p.setPen(style.text);
        p.drawText(box, Qt::AlignCenter, *it);
    }
}

void DrawNorthArrow(QPainter& p, const MapStyle& style, QSize size, double rotation)
{
    const QPointF centre = NorthArrowArea(size).center();
    p.save();
    p.translate(centre);
    p.setPen(QPen(style.night ? QColor(80, 90, 104) : QColor(190, 190, 190), 1));
    p.setBrush(style.night ? QColor(20, 26, 34, 210) : QColor(255, 255, 255, 220));
    p.drawEllipse(QPointF(0, 0), kCompassRadius, kCompassRadius);
    // The painter turns clockwise for positive angles, so a map turned by 90 has its red half
    // pointing left. The translation above makes the disc's centre the pivot.
    p.rotate(-rotation);
    QPolygonF north({QPointF(0, -16), QPointF(6, 0), QPointF(-6, 0)});
    QPolygonF south({QPointF(0, 16), QPointF(6, 0), QPointF(-6, 0)});
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xD6, 0x3A, 0x32));
    p.drawPolygon(north);
    p.setBrush(style.night ? QColor(150, 160, 170) : QColor(120, 120, 120));
    p.drawPolygon(south);
    p.restore();
}

void DrawPrompt(QPainter& p, const MapStyle& style, QSize size, const QString& prompt)
{
    if (prompt.isEmpty())
        return;
    QFont font = p.font();
    font.setPixelSize(18);
    font.setBold(true);
    p.setFont(font);
    const QFontMetricsF metrics(font);
    // The box leaves at least 10 pixels on either side. In a view 300 wide a text of 400 pixels
    // gets a box of 280 and is cut to 256; a text that fits has 36 pixels to spare and stays
    // whole.
    const double w = std::min(size.width() - 20.0, metrics.horizontalAdvance(prompt) + 36);
    const QRectF box((size.width() - w) / 2, 14, w, metrics.height() + 16);
    p.setPen(Qt::NoPen);
    p.setBrush(style.night ? QColor(10, 14, 20, 215) : QColor(30, 40, 52, 210));
    p.drawRoundedRect(box, 8, 8);
    p.setPen(Qt::white);
    p.drawText(box, Qt::AlignCenter, metrics.elidedText(prompt, Qt::ElideRight, w - 24));
}

void DrawNoMapNotice(QPainter& p, const MapStyle& style, QSize size)
{
    QFont font = p.font();
    font.setPixelSize(16);
    p.setFont(font);
    p.setPen(style.text);
    p.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter, QString::fromUtf8("未安装地图"));
}

} // namespace kelda
