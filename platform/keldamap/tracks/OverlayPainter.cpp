/*
 * Projects longitudes and latitudes through the ground plane to the screen and paints the results
 * with QPainter. DrawTrack has TrackPath clip and project whole lines, while ScreenOf handles
 * single positions, whose result can be passed to the functions that draw a dot, pin or vehicle.
 * Each drawing function restores the painter state it changes.
 */
#include "keldamap/tracks/OverlayPainter.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace kelda::overlay {
namespace {

// Interpolates on the ground, where the line is straight and evenly spaced, so it has to come
// before the projection: t = 0 gives a, t = 1 gives b.
GroundPoint Along(const GroundPoint& a, const GroundPoint& b, double t)
{
    return {a.u + (b.u - a.u) * t, a.v + (b.v - a.v) * t};
}

QPointF ToQt(const ScreenPoint& s)
{
    return {s.x, s.y};
}

QPainterPath TrackPath(const Viewport& vp, const TrackSegment* segments, std::size_t count)
{
    const GroundRect clip = vp.groundClip();
    QPainterPath path;
    for (const TrackSegment* segment = segments; segment != segments + count; ++segment) {
        // True while the path ends at `previous`, so that the next stretch can continue it without
        // a moveTo.
        bool penDown = false;
        GroundPoint previous{};
        for (std::size_t i = 0; i < segment->size(); ++i) {
            const TrackPoint& point = (*segment)[i];
            const GroundPoint g =
                vp.worldToGround(WorldFromDegrees(point.longitude, point.latitude));
            // The first point only sets the start, so a segment of one point draws nothing and no
            // line joins two segments.
            if (i == 0) {
                previous = g;
                continue;
            }
            // Points closer than half a pixel to the last one add nothing visible.
            if (i + 1 < segment->size() && std::fabs(g.u - previous.u) < 0.5 &&
                std::fabs(g.v - previous.v) < 0.5)
                continue;
            double t0, t1;
            if (ClipGroundSegment(previous, g, clip, t0, t1)) {
                // With t0 = 0.25 and t1 = 1 the path moves to the quarter point and draws to the
                // end with the pen left down. If the next stretch has t0 = 0 and t1 = 0.5, it adds
                // just a line to its middle and lifts the pen.
                if (!penDown || t0 > 0)
                    path.moveTo(ToQt(vp.groundToScreen(Along(previous, g, t0))));
                path.lineTo(ToQt(vp.groundToScreen(Along(previous, g, t1))));
                penDown = t1 >= 1;
            } else {
                penDown = false;
            }
            // Skipped points do not get here, so small steps add up: with steps of 0.3 the first
            // is skipped and the second, 0.6 away, is drawn.
            previous = g;
        }
    }
    return path;
}

} // namespace

bool ScreenOf(const Viewport& vp, double lon, double lat, QPointF& out)
{
    const GroundPoint g = vp.worldToGround(WorldFromDegrees(lon, lat));
    const GroundRect clip = vp.groundClip();
    // Only the perspective view rejects points, by their v alone. In the flat view the result is
    // true even for a point outside the window. `out` is untouched on false.
    if (vp.perspective() && (g.v < clip.minV || g.v > clip.maxV))
        return false;
    out = ToQt(vp.groundToScreen(g));
    return true;
}

void DrawTrack(QPainter& p, const Viewport& vp, const TrackSegment* segments, std::size_t count,
               const QColor& color, double width)
{
    const QPainterPath path = TrackPath(vp, segments, count);
    if (path.isEmpty())
        return;
    p.save();
    p.setBrush(Qt::NoBrush);
    // The casing is 3 pixels wider than the line and so shows 1.5 on each side. It is stroked in
    // full before the colour, so where a track crosses itself the casing does not cut the coloured
    // line.
    p.setPen(
        QPen(QColor(255, 255, 255, 200), width + 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
    p.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
    p.restore();
}

void DrawDot(QPainter& p, QPointF at, const QColor& fill)
{
    p.save();
    p.setPen(QPen(Qt::white, 2));
    p.setBrush(fill);
    p.drawEllipse(at, 6, 6);
    p.restore();
}

// `at` is the tip: both curves meet there and reach 22 pixels up, bulging about 6 to each side.
void DrawPin(QPainter& p, QPointF at, const QColor& fill, const QString& label, bool night)
{
    p.save();
    QPainterPath pin;
    pin.moveTo(at);
    pin.cubicTo(at + QPointF(-9, -12), at + QPointF(-7, -22), at + QPointF(0, -22));
    pin.cubicTo(at + QPointF(7, -22), at + QPointF(9, -12), at);
    p.setPen(QPen(Qt::white, 1.5));
    p.setBrush(fill);
    p.drawPath(pin);
    p.setBrush(Qt::white);
    p.drawEllipse(at + QPointF(0, -15), 3, 3);
    if (!label.isEmpty()) {
        QFont font = p.font();
        font.setPixelSize(13);
        p.setFont(font);
        const QFontMetricsF metrics(font);
        // The box is centred on the tip and its bottom lies 28 pixels above it, 6 clear of the
        // pin's head. A text 40 wide and 16 high gets a box of 50 by 20, from y - 48 to y - 28.
        const QRectF box(at.x() - (metrics.horizontalAdvance(label) + 10) / 2,
                         at.y() - 28 - metrics.height() - 4, metrics.horizontalAdvance(label) + 10,
                         metrics.height() + 4);
        p.setPen(QPen(fill, 1));
        p.setBrush(night ? QColor(20, 26, 34, 220) : QColor(255, 255, 255, 230));
        p.drawRoundedRect(box, 4, 4);
        p.setPen(night ? QColor(230, 230, 230) : QColor(30, 30, 30));
        p.drawText(box, Qt::AlignCenter, label);
    }
    p.restore();
}

void DrawVehicle(QPainter& p, const Viewport& vp, QPointF at, double turnDegrees, double opacity)
{
    QPainterPath arrow;
    arrow.moveTo(0, -15);
    arrow.lineTo(13, 14);
    arrow.lineTo(0, 7);
    arrow.lineTo(-13, 14);
    arrow.closeSubpath();
    p.save();
    p.setOpacity(opacity);
    // The arrow is built around the origin, and the transforms apply to it in reverse order: turn,
    // flatten, move. Scaling after the turn squashes it along the screen's vertical: at 0 degrees
    // the tip lies 9 pixels up instead of 15, at 90 degrees it keeps its length and loses width.
    p.translate(at);
    if (vp.perspective())
        p.scale(1.0, 0.6); // lying on the tilted ground
    p.rotate(turnDegrees);
    p.setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(0xF5, 0x7C, 0x00));
    p.drawPath(arrow);
    p.restore();
}

} // namespace kelda::overlay
