/*
 * Draws the navigation overlays over the map and finds which of a list of points lies under a
 * screen position. PaintNavigation stacks the layers of a scene: routes, the route line, flags,
 * then panels. Positions go through the viewport from the ground to the screen: routes through
 * Project, which clips them into runs, and single points through ScreenPointOf, which can refuse
 * them. HitPoint uses the same conversion as the drawing, so hits agree with what is shown.
 * Nothing is kept between calls: the colours are picked afresh each time, and the drawing helpers
 * leave their pen, brush and font set on the painter.
 */
#include "keldamap/navigation/NavigationPainter.h"

#include "keldamap/core/Mercator.h"
#include "keldamap/navigation/PromptText.h"
#include "sheet/GeoMath.h"

#include <QFontMetricsF>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <limits>

namespace kelda {
namespace {

// The colours of one paint. routeCasing also draws the dashes from a flag to its road, and halo
// lies under both the driven stretch and the route line.
struct Palette
{
    QColor route, routeCasing, driven, positionRoute, line, lineText, panel, panelText, halo;
};

Palette PaletteFor(bool night)
{
    // Both lists fill Palette by position, so a colour added to or moved in the struct must be
    // added or moved in the same place in each.
    if (night)
        return {QColor(0x3D, 0x9B, 0xFF), QColor(0x0B, 0x2E, 0x5C), QColor(0x6A, 0x72, 0x7C),
                QColor(0x2E, 0xC2, 0x7E), QColor(0xE0, 0x5C, 0xD6), QColor(0xF2, 0xF2, 0xF2),
                QColor(14, 20, 28, 225),  QColor(0xF2, 0xF2, 0xF2), QColor(14, 20, 28)};
    return {QColor(0x1E, 0x6F, 0xE0),   QColor(0x0D, 0x3B, 0x80), QColor(0x9A, 0xA4, 0xB0),
            QColor(0x16, 0xA0, 0x5C),   QColor(0xC0, 0x2C, 0xB4), QColor(0x22, 0x22, 0x22),
            QColor(255, 255, 255, 235), QColor(0x1A, 0x1A, 0x1A), QColor(255, 255, 255)};
}

// Clips the ground segment a-b to the rectangle (Liang-Barsky); false when nothing is left.
bool Clip(const GroundRect& r, GroundPoint& a, GroundPoint& b)
{
    // The fractions of a-b that remain after clipping: 0.25 and 1 would mean that the first
    // quarter is cut off and b stays.
    double t0 = 0, t1 = 1;
    if (!ClipGroundSegment(a, b, r, t0, t1))
        return false;
    const double du = b.u - a.u, dv = b.v - a.v;
    // Both new ends are measured from the old a, which the next line overwrites.
    const GroundPoint start = a;
    a = {start.u + du * t0, start.v + dv * t0};
    b = {start.u + du * t1, start.v + dv * t1};
    return true;
}

// The polyline's points from `from` to `to` metres along the route, as screen runs.
std::vector<QPolygonF> Project(const Viewport& vp, const Route& route, double from, double to)
{
    std::vector<QPolygonF> runs;
    const GroundRect clip = vp.groundClip();
    QPolygonF run;
    // Ends the current run. A run of a single point has nothing to stroke and is dropped.
    auto flush = [&] {
        if (run.size() >= 2)
            runs.push_back(run);
        run.clear();
    };
    auto ground = [&](GeoPoint p) { return vp.worldToGround(WorldFromUnits(p)); };
    auto add = [&](const GroundPoint& g) {
        const ScreenPoint s = vp.groundToScreen(g);
        const QPointF q(s.x, s.y);
        // Points within 0.7 of the last one kept, in x plus y, are skipped. This thins dense
        // routes, and it also keeps neighbouring points of a run distinct, which DrawRoute relies
        // on when it divides by their distance.
        if (run.isEmpty() ||
            std::fabs(run.back().x() - q.x()) + std::fabs(run.back().y() - q.y()) > 0.7)
            run.push_back(q);
    };
    // `from` and `to` usually fall inside segments, so the first segment starts at pointAt(from)
    // and the last ends at pointAt(to). When both fall in one segment, that segment is cut at both
    // ends.
    const std::uint32_t first = route.segmentAt(from), last = route.segmentAt(to);
    for (std::uint32_t i = first; i <= last && i + 1 < route.points.size(); ++i) {
        GroundPoint a = ground(i == first ? route.pointAt(from) : route.points[i]);
        GroundPoint b = ground(i == last ? route.pointAt(to) : route.points[i + 1]);
        // Clip may move b, so the whole end is kept for comparison. Without ending the run at the
        // edge, the line would jump straight across to where the route comes back in.
        const GroundPoint wholeB = b;
        if (!Clip(clip, a, b)) {
            flush();
            continue;
        }
        // Only a new run needs its start: within a run, a is the end of the segment before, which
        // has been added already.
        if (run.isEmpty())
            add(a);
        add(b);
        if (b.u != wholeB.u || b.v != wholeB.v)
            flush(); // leaves the drawn ground
    }
    flush();
    return runs;
}

void StrokeRuns(QPainter& p, const std::vector<QPolygonF>& runs, const QPen& pen)
{
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    for (const QPolygonF& run : runs)
        p.drawPolyline(run);
}

// Splits the route at drivenM: with 1200 of 5000 m driven, 0 to 1200 is drawn in the driven colour
// and 1200 to 5000 in `colour`. Zero or a negative value draws the whole route as still ahead, and
// a value past the end is held to the length.
void DrawRoute(QPainter& p, const Viewport& vp, const NavigationScene::RouteLayer& layer,
               const QColor& colour, const Palette& pal)
{
    const Route& r = *layer.route;
    const double split = std::clamp(layer.drivenM, 0.0, r.lengthM());
    auto pen = [](const QColor& c, double w) {
        return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    };
    const auto ahead = Project(vp, r, layer.drivenM >= 0 ? split : 0, r.lengthM());
    if (layer.drivenM > 0) {
        const auto behind = Project(vp, r, 0, split);
        StrokeRuns(p, behind, pen(pal.halo, 9));
        StrokeRuns(p, behind, pen(pal.driven, 6));
    }
    // The 9-wide casing goes under the 6-wide line, which leaves a 1.5 border on each side. The
    // stretch ahead is stroked after the driven one, so it covers the join.
    StrokeRuns(p, ahead, pen(pal.routeCasing, 9));
    StrokeRuns(p, ahead, pen(colour, 6));
    // Small chevrons show the way along the route.
    p.setPen(pen(QColor(255, 255, 255, 200), 1.6));
    for (const QPolygonF& run : ahead) {
        // The distance since the last chevron, carried across the points of a run so that the
        // spacing stays 60 however short the segments are. With segments of 50, the first has
        // none, the second gets one at 10 and carries 40 on, and the third gets one at 20. Each
        // run starts again from 0.
        double carried = 0;
        for (int i = 1; i < run.size(); ++i) {
            const QPointF d = run[i] - run[i - 1];
            const double len = std::hypot(d.x(), d.y());
            for (double at = 60 - carried; at < len; at += 60) {
                const QPointF c = run[i - 1] + d * (at / len);
                // u points along the route and n across it. The two strokes start 3 behind c and 3
                // to either side, and meet 1.5 ahead of it.
                const QPointF u = d / len, n(-u.y(), u.x());
                p.drawLine(c - u * 3 + n * 3, c + u * 1.5);
                p.drawLine(c - u * 3 - n * 3, c + u * 1.5);
            }
            carried = std::fmod(carried + len, 60.0);
        }
    }
}

// `at` is the middle of the label's top edge, so callers place the text below their mark. The box
// takes the panel's colour but its own opacity of 210.
void DrawLabel(QPainter& p, QPointF at, const QString& text, const Palette& pal, bool bold)
{
    if (text.isEmpty())
        return;
    QFont font = p.font();
    font.setPixelSize(12);
    font.setBold(bold);
    p.setFont(font);
    const QFontMetricsF m(font);
    const QRectF box(at.x() - m.horizontalAdvance(text) / 2 - 4, at.y(),
                     m.horizontalAdvance(text) + 8, m.height() + 2);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(pal.panel.red(), pal.panel.green(), pal.panel.blue(), 210));
    p.drawRoundedRect(box, 3, 3);
    p.setPen(pal.panelText);
    p.drawText(box, Qt::AlignCenter, text);
}

void DrawFlag(QPainter& p, const Viewport& vp, const NavigationScene::Flag& f, const Palette& pal)
{
    QPointF at, road;
    if (!ScreenPointOf(vp, UnitsToDegrees(f.at.lon), UnitsToDegrees(f.at.lat), at))
        return;
    // The flag stands off the road its route uses, so a dashed line links the two. It is drawn
    // first so that the pole and the foot cover its end.
    if (f.road != f.at &&
        ScreenPointOf(vp, UnitsToDegrees(f.road.lon), UnitsToDegrees(f.road.lat), road)) {
        p.setPen(QPen(pal.routeCasing, 1.5, Qt::DashLine));
        p.drawLine(at, road);
    }
    QColor colour;
    QString mark;
    switch (f.kind) {
    case NavigationScene::Flag::Start:
        colour = QColor(0x1B, 0x9E, 0x4B);
        mark = QString::fromUtf8("起");
        break;
    case NavigationScene::Flag::Via:
        colour = QColor(0xF0, 0x8C, 0x00);
        mark = QString::number(f.number);
        break;
    case NavigationScene::Flag::End:
        colour = QColor(0xD8, 0x2C, 0x2C);
        mark = QString::fromUtf8("终");
        break;
    }
    // A pole with a pennant; the pole's foot is the point.
    p.setPen(QPen(QColor(0x30, 0x30, 0x30), 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(at, at + QPointF(0, -30));
    QPainterPath pennant;
    pennant.moveTo(at + QPointF(1, -30));
    pennant.lineTo(at + QPointF(24, -30));
    pennant.lineTo(at + QPointF(19, -22));
    pennant.lineTo(at + QPointF(24, -14));
    pennant.lineTo(at + QPointF(1, -14));
    pennant.closeSubpath();
    p.setPen(QPen(Qt::white, 1.2));
    p.setBrush(colour);
    p.drawPath(pennant);
    QFont font = p.font();
    font.setPixelSize(11);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    // The text box covers only the left 19 of the pennant, about as far as the notch reaches, so
    // the mark is not pushed into the cut-out.
    p.drawText(QRectF(at.x() + 1, at.y() - 30, 19, 16), Qt::AlignCenter, mark);
    p.setBrush(colour);
    p.setPen(QPen(Qt::white, 1.5));
    p.drawEllipse(at, 3.5, 3.5);
    DrawLabel(p, at + QPointF(0, 5), f.label, pal, false);
}

void DrawLine(QPainter& p, const Viewport& vp, const NavigationScene& scene, const Palette& pal)
{
    std::vector<QPointF> pts(scene.line.size());
    std::vector<bool> shown(scene.line.size());
    // The route line's points are already in degrees, unlike those of flags, which DrawFlag
    // converts from map units. Legs are not clipped here: one is drawn only if both its ends could
    // be placed.
    for (std::size_t i = 0; i < scene.line.size(); ++i)
        shown[i] = ScreenPointOf(vp, scene.line[i].lon, scene.line[i].lat, pts[i]);
    p.setBrush(Qt::NoBrush);
    // The halo of the whole line is drawn before any of its dashes; leg by leg, the halo of one
    // leg would cover the end of the dashes before it.
    p.setPen(QPen(pal.halo, 5, Qt::SolidLine, Qt::RoundCap));
    for (std::size_t i = 1; i < pts.size(); ++i)
        if (shown[i - 1] && shown[i])
            p.drawLine(pts[i - 1], pts[i]);
    p.setPen(QPen(pal.line, 2.5, Qt::DashLine, Qt::RoundCap));
    for (std::size_t i = 1; i < pts.size(); ++i)
        if (shown[i - 1] && shown[i])
            p.drawLine(pts[i - 1], pts[i]);
    // The way to the waypoint steered for.
    QPointF vehicle;
    for (std::size_t i = 0; i < pts.size(); ++i)
        if (scene.line[i].target && shown[i] && scene.hasVehicle &&
            ScreenPointOf(vp, scene.vehicleLon, scene.vehicleLat, vehicle)) {
            p.setPen(QPen(pal.line, 1.5, Qt::DotLine));
            p.drawLine(vehicle, pts[i]);
        }
    QFont font = p.font();
    // The circles come after the legs and cover their ends. They are numbered from 1, as HitPoint
    // counts.
    for (std::size_t i = 0; i < pts.size(); ++i) {
        if (!shown[i])
            continue;
        const double radius = scene.line[i].target ? 10 : 8;
        p.setPen(QPen(Qt::white, 1.5));
        p.setBrush(scene.line[i].target ? QColor(0xF0, 0x8C, 0x00) : pal.line);
        p.drawEllipse(pts[i], radius, radius);
        font.setPixelSize(10);
        font.setBold(true);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRectF(pts[i].x() - radius, pts[i].y() - radius, 2 * radius, 2 * radius),
                   Qt::AlignCenter, QString::number(i + 1));
        DrawLabel(p, pts[i] + QPointF(0, radius + 2), scene.line[i].name, pal, false);
    }
}

// An arrow for the manoeuvre in a 56-pixel square.
void DrawTurnGlyph(QPainter& p, QRectF box, int code, const QColor& colour)
{
    const QPointF c = box.center();
    // Offsets below are written for a box 56 wide, measured from its centre with y downwards, and
    // scaled by s; a box 112 wide doubles them.
    const double s = box.width() / 56;
    QPainterPath path;
    double headAngle = 0; // degrees from straight up, right positive
    QPointF tip;
    if (code == kTurnViaPoint || code == kTurnDestination) {
        p.setPen(QPen(colour, 3 * s, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(c + QPointF(-10, 20) * s, c + QPointF(-10, -20) * s);
        QPainterPath flag;
        flag.moveTo(c + QPointF(-10, -20) * s);
        flag.lineTo(c + QPointF(16, -12) * s);
        flag.lineTo(c + QPointF(-10, -3) * s);
        flag.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawPath(flag);
        return;
    }
    path.moveTo(c + QPointF(0, 22) * s);
    switch (code) {
    case kTurnLeft:
    case kTurnRight: {
        const double dir = code == kTurnLeft ? -1 : 1;
        path.lineTo(c + QPointF(0, 0) * s);
        path.quadTo(c + QPointF(0, -10) * s, c + QPointF(10 * dir, -10) * s);
        tip = c + QPointF(20 * dir, -10) * s;
        path.lineTo(tip);
        headAngle = 90 * dir;
        break;
    }
    case kTurnSlightLeft:
    case kTurnSlightRight:
    case kTurnEnterSideRoad:
    case kTurnEnterMainRoad: {
        // Entering a main road bears left and entering a side road bears right, sharing the arrows
        // of the slight turns.
        const double dir = code == kTurnSlightLeft || code == kTurnEnterMainRoad ? -1 : 1;
        path.lineTo(c + QPointF(0, 4) * s);
        tip = c + QPointF(16 * dir, -18) * s;
        path.lineTo(tip);
        headAngle = 45 * dir;
        break;
    }
    case kTurnUTurnLeft:
    case kTurnUTurnRight:
    case kTurnTurnRound: {
        // Turning round has no side of its own and is drawn as a left U-turn.
        const double dir = code == kTurnUTurnRight ? 1 : -1;
        path.moveTo(c + QPointF(8 * -dir, 22) * s);
        path.lineTo(c + QPointF(8 * -dir, -6) * s);
        // The arc has radius 8 and its centre at the height where the shaft ends, so it joins on
        // without a gap. For a left turn it starts at the right side (0 degrees) and sweeps 180
        // anticlockwise over the top; for a right turn it starts at 180 and sweeps back.
        path.arcTo(QRectF(c.x() - 8 * s, c.y() - 14 * s, 16 * s, 16 * s), dir < 0 ? 0 : 180,
                   dir < 0 ? 180 : -180);
        tip = c + QPointF(8 * dir, 14) * s;
        path.lineTo(tip);
        headAngle = 180;
        break;
    }
    // Any code without a case above gets the arrow straight up.
    default:
        tip = c + QPointF(0, -22) * s;
        path.lineTo(tip);
        headAngle = 0;
        break;
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(colour, 6 * s, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    p.drawPath(path);
    const double a = headAngle * kPi / 180;
    // u is the way the head points: 0 degrees gives (0, -1), up on the screen, and 90 gives (1,
    // 0), right. The head reaches 8 past the tip and 4 behind it, so it hides the flat end of the
    // shaft.
    const QPointF u(std::sin(a), -std::cos(a)), n(-u.y(), u.x());
    QPolygonF head(
        {tip + u * (8 * s), tip - u * (4 * s) + n * (9 * s), tip - u * (4 * s) - n * (9 * s)});
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPolygon(head);
}

void DrawPanel(QPainter& p, const NavigationScene::NextManeuver& next, const Palette& pal)
{
    // The box ends at y 148, and PaintNavigation puts the guidance panel at 152, so a change of
    // height or place here must be matched there.
    const QRectF box(12, 70, 190, 78);
    p.setPen(Qt::NoPen);
    p.setBrush(pal.panel);
    p.drawRoundedRect(box, 8, 8);
    DrawTurnGlyph(p, QRectF(box.left() + 8, box.top() + 11, 56, 56), next.turnCode, pal.route);
    QFont font = p.font();
    font.setPixelSize(22);
    font.setBold(true);
    p.setFont(font);
    p.setPen(pal.panelText);
    const QRectF text(box.left() + 72, box.top() + 8, box.width() - 80, 34);
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, DistanceWords(next.distanceM));
    font.setPixelSize(14);
    font.setBold(false);
    p.setFont(font);
    const QFontMetricsF m(font);
    // A manoeuvre without a road name shows its phrase instead, so the second row still says
    // something. Either is shortened to the 110 that remain beside the arrow.
    const QString road = next.road.isEmpty() ? ManeuverPhrase(next.turnCode, {}) : next.road;
    p.drawText(QRectF(box.left() + 72, box.top() + 44, box.width() - 80, 26),
               Qt::AlignLeft | Qt::AlignVCenter,
               m.elidedText(road, Qt::ElideRight, box.width() - 80));
}

} // namespace

// False means that `out` must not be used. In perspective, a point nearer or farther than the
// drawn ground is refused before it is projected. A point beyond the sides, or any off-screen
// point in the flat view, still gives true.
bool ScreenPointOf(const Viewport& vp, double lon, double lat, QPointF& out)
{
    const GroundPoint g = vp.worldToGround(WorldFromDegrees(lon, lat));
    if (vp.perspective()) {
        const GroundRect clip = vp.groundClip();
        if (g.v < clip.minV || g.v > clip.maxV)
            return false;
    }
    const ScreenPoint s = vp.groundToScreen(g);
    out = QPointF(s.x, s.y);
    return std::isfinite(s.x) && std::isfinite(s.y);
}

// Returns the 1-based number of the nearest point within kHitRadiusPixels, or -1. On equal
// distances the earlier point wins, as only a smaller one replaces it.
int HitPoint(const Viewport& vp, double lon, double lat,
             const std::vector<std::pair<double, double>>& points, bool flags)
{
    QPointF at;
    if (!ScreenPointOf(vp, lon, lat, at))
        return -1;
    int best = -1;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < points.size(); ++i) {
        QPointF q;
        if (!ScreenPointOf(vp, points[i].first, points[i].second, q))
            continue;
        double d = std::hypot(q.x() - at.x(), q.y() - at.y());
        // A flag's pennant stands above its foot.
        if (flags && QRectF(q.x() - 2, q.y() - 32, 28, 20).contains(at))
            d = 0;
        if (d <= kHitRadiusPixels && d < bestDistance) {
            bestDistance = d;
            best = static_cast<int>(i) + 1;
        }
    }
    return best;
}

void PaintNavigation(QPainter& p, const Viewport& vp, const NavigationScene& scene, bool night)
{
    const Palette pal = PaletteFor(night);
    // The helpers change the pen, brush and font freely; restore() at the end gives the caller its
    // painter back as it was.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    for (const auto& layer : scene.routes)
        if (layer.route && !layer.guided)
            DrawRoute(p, vp, layer, layer.fromPosition ? pal.positionRoute : pal.route, pal);
    // Guided routes come in a second pass so that they lie over the others where they share roads.
    // They take the main route colour even when planned from the position.
    for (const auto& layer : scene.routes)
        if (layer.route && layer.guided)
            DrawRoute(p, vp, layer, pal.route, pal);
    if (scene.lineVisible && !scene.line.empty())
        DrawLine(p, vp, scene, pal);
    for (const auto& flag : scene.flags)
        DrawFlag(p, vp, flag, pal);
    if (scene.next.shown)
        DrawPanel(p, scene.next, pal);
    if (scene.guidance.shown)
        DrawGuidancePanel(p, scene.guidance, QPointF(12, 152), pal.panel, pal.panelText);
    p.restore();
}

} // namespace kelda
