/*
 * Paints one map view into a QImage, back to front. MapRenderer::render sorts the features in view
 * by class, paints sky and areas with QPainter, queues the lines in lines_ and rasterizes them
 * together, then adds haze, places and names. Geometry goes from stored units to ground
 * coordinates, where it is thinned and clipped before being projected to the screen. The steps
 * share member state: projected_ carries roads from the casing pass to the fill pass, addLines
 * leaves name candidates in roadLabels_, and placer_ records taken label space. So
 * drawPlacesAndLabels, which resets placer_, must run after addLines and before the area names.
 */
#include "keldamap/MapRenderer.h"

#include "keldamap/LayerSet.h"
#include "keldamap/MapData.h"
#include "keldamap/MapStyle.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <thread>
#include <unordered_map>

namespace kelda {
namespace {

using FC = FeatureClass;

constexpr double kPi = 3.14159265358979323846;

// Areas in drawing order, bottom first.
constexpr FC kAreaOrder[] = {FC::ForeignLand, FC::Land,   FC::Urban, FC::Industrial, FC::Campus,
                             FC::Airport,     FC::Forest, FC::Park,  FC::Water,      FC::Building};
// Roads from the least to the most important: the important ones are drawn over the others.
constexpr FC kRoadOrder[] = {FC::Service, FC::Residential, FC::Tertiary, FC::Secondary,
                             FC::Primary, FC::Trunk,       FC::Motorway};

inline GroundPoint ToGround(const Viewport& vp, GeoPoint p)
{
    return vp.worldToGround(WorldFromUnits(p));
}

GroundPoint Lerp(const GroundPoint& a, const GroundPoint& b, double t)
{
    return {a.u + (b.u - a.u) * t, a.v + (b.v - a.v) * t};
}

// Sutherland-Hodgman against one edge of the rectangle.
template <class Inside, class Cross>
void ClipPolygonEdge(std::vector<GroundPoint>& in, std::vector<GroundPoint>& out, Inside inside,
                     Cross cross)
{
    // `out` is scratch space: it is emptied here and swapped with `in` at the end, so the caller
    // finds the result in `in` and can pass the same two buffers for the next edge.
    out.clear();
    const std::size_t n = in.size();
    for (std::size_t i = 0; i < n; ++i) {
        const GroundPoint& cur = in[i];
        // The predecessor of point 0 is the last point, so the closing edge is clipped too. An
        // empty polygon skips the loop, which keeps the modulo away from zero.
        const GroundPoint& prev = in[(i + n - 1) % n];
        const bool curIn = inside(cur), prevIn = inside(prev);
        // The crossing goes in before the current point to keep the ring's order. `cross` is
        // called just for end points on different sides of the edge, so its divisor, the
        // difference of their coordinates, is not zero.
        if (curIn != prevIn)
            out.push_back(cross(prev, cur));
        if (curIn)
            out.push_back(cur);
    }
    std::swap(in, out);
}

// Cuts the polygon at the four sides in turn, each pass working on the result of the one before.
// For an edge from u = 0 to u = 10 and minU = 4, crossU gives t = 0.4, and Lerp finds v at that
// same fraction. A polygon wholly outside ends up empty.
void ClipPolygon(std::vector<GroundPoint>& poly, const GroundRect& r)
{
    std::vector<GroundPoint> scratch;
    auto crossU = [](double u) {
        return [u](const GroundPoint& a, const GroundPoint& b) {
            return Lerp(a, b, (u - a.u) / (b.u - a.u));
        };
    };
    auto crossV = [](double v) {
        return [v](const GroundPoint& a, const GroundPoint& b) {
            return Lerp(a, b, (v - a.v) / (b.v - a.v));
        };
    };
    ClipPolygonEdge(
        poly, scratch, [&](const GroundPoint& p) { return p.u >= r.minU; }, crossU(r.minU));
    ClipPolygonEdge(
        poly, scratch, [&](const GroundPoint& p) { return p.u <= r.maxU; }, crossU(r.maxU));
    ClipPolygonEdge(
        poly, scratch, [&](const GroundPoint& p) { return p.v >= r.minV; }, crossV(r.minV));
    ClipPolygonEdge(
        poly, scratch, [&](const GroundPoint& p) { return p.v <= r.maxV; }, crossV(r.maxV));
}

// Drops points that lie within `tolerance` pixels of the line through their neighbours, so that
// straight streets split at every junction become one long segment for the rasterizer. Returns
// the number of points kept.
std::uint32_t SimplifyRun(float* xy, float* depth, std::uint32_t n, float tolerance)
{
    if (n < 3)
        return n;
    // `anchor` is the original index of the last point kept, `kept` the next slot to write. A slot
    // written is at or before the point it is copied from, so compacting in place does not
    // overwrite points that are still to be read.
    std::uint32_t kept = 1, anchor = 0;
    auto deviates = [&](std::uint32_t a, std::uint32_t b) {
        const float ax = xy[2 * a], ay = xy[2 * a + 1];
        const float dx = xy[2 * b] - ax, dy = xy[2 * b + 1] - ay;
        const float len2 = dx * dx + dy * dy;
        for (std::uint32_t k = a + 1; k < b; ++k) {
            const float px = xy[2 * k] - ax, py = xy[2 * k + 1] - ay;
            const float cross = px * dy - py * dx;
            const float along = px * dx + py * dy;
            // Compares squared distances to do without a root and a division. With tolerance 0.3
            // and a chord from (0,0) to (10,0), the limit is 0.09 * 100 = 9: a point at (5,0.2)
            // gives cross² = 4 and may go, one at (5,0.4) gives 16 and stays. The tests on `along`
            // keep points where the line doubles back past an end of the chord.
            if (cross * cross > tolerance * tolerance * len2 || along < 0 || along > len2)
                return true;
        }
        return false;
    };
    for (std::uint32_t i = 2; i < n; ++i) {
        // When the chord to point i no longer fits, point i - 1 was the last good end, so it is
        // kept and becomes the new anchor. The limit of 12 steps bounds the work, as each call to
        // `deviates` goes over the points in between again.
        if (i - anchor > 12 || deviates(anchor, i)) {
            anchor = i - 1;
            xy[2 * kept] = xy[2 * anchor];
            xy[2 * kept + 1] = xy[2 * anchor + 1];
            depth[kept] = depth[anchor];
            ++kept;
        }
    }
    // The end point is kept whatever the tests said, so the run still reaches the clip edge or
    // junction where it stopped.
    xy[2 * kept] = xy[2 * (n - 1)];
    xy[2 * kept + 1] = xy[2 * (n - 1) + 1];
    depth[kept] = depth[n - 1];
    return kept + 1;
}

// Lowest zoom at which a kind of place is shown. Points of interest leave the switch and get the
// 14.5 at the end, the same zoom at which drawPlacesAndLabels asks for the finest place level.
double MinZoomOfPlace(PlaceKind kind)
{
    switch (kind) {
    case PlaceKind::Capital:
        return 0;
    case PlaceKind::RegionSeat:
        return 4;
    case PlaceKind::CitySeat:
        return 6;
    case PlaceKind::CountySeat:
        return 9;
    case PlaceKind::Town:
        return 11;
    case PlaceKind::Village:
        return 13;
    case PlaceKind::PointOfInterest:
        break;
    }
    return 14.5;
}

int PlacePixelSize(PlaceKind kind)
{
    switch (kind) {
    case PlaceKind::Capital:
        return 17;
    case PlaceKind::RegionSeat:
        return 15;
    case PlaceKind::CitySeat:
        return 14;
    case PlaceKind::CountySeat:
        return 13;
    default:
        return 12;
    }
}

QRgb Argb(const QColor& c)
{
    return c.rgba();
}

// Source-over of a premultiplied image at (x, y), clipped to the target.
void BlitOver(QImage& target, const QImage& icon, int x, int y)
{
    // Clamping to both images lets an icon hang over an edge. One wholly outside gives an empty
    // range, so no pixel is touched.
    const int x0 = std::max(0, x), y0 = std::max(0, y);
    const int x1 = std::min(target.width(), x + icon.width());
    const int y1 = std::min(target.height(), y + icon.height());
    for (int ty = y0; ty < y1; ++ty) {
        auto* dst = reinterpret_cast<QRgb*>(target.scanLine(ty));
        const auto* src = reinterpret_cast<const QRgb*>(icon.constScanLine(ty - y));
        for (int tx = x0; tx < x1; ++tx) {
            const QRgb s = src[tx - x];
            const int a = qAlpha(s);
            if (a == 0)
                continue;
            if (a == 255) {
                dst[tx] = s;
                continue;
            }
            // Premultiplied colours need no further multiplication by the source alpha. With a =
            // 128, source red 100 and target red 200, the result is 100 + 200 * 127 / 255 = 199.
            // As a colour part does not exceed its alpha, the sums stay within 255.
            const QRgb d = dst[tx];
            const int inv = 255 - a;
            dst[tx] = qRgba(qRed(s) + qRed(d) * inv / 255, qGreen(s) + qGreen(d) * inv / 255,
                            qBlue(s) + qBlue(d) * inv / 255, a + qAlpha(d) * inv / 255);
        }
    }
}

// Brings the angle into the range above -pi/2 up to and including pi/2, so a road drawn in either
// direction gives the same text direction: 170 degrees becomes -10, and -90 becomes 90.
double RightReading(double angle)
{
    // Keep text upright: turn it half round when it would read upside down.
    while (angle > kPi / 2)
        angle -= kPi;
    while (angle <= -kPi / 2)
        angle += kPi;
    return angle;
}

} // namespace

MapRenderer::MapRenderer() = default;

void MapRenderer::setThreads(int threads)
{
    // Zero or less means that render() picks the number from the hardware.
    threads_ = threads;
}

void MapRenderer::drawSky(QImage& image, const Viewport& vp, const MapStyle& style)
{
    // The ground's far edge in screen rows. At zero or above the top of the image the ground fills
    // the picture and there is no sky to paint. The fill goes one pixel past the edge so that no
    // background shows through at the seam.
    const double farY = vp.farEdgeY();
    if (farY <= 0)
        return;
    QPainter p(&image);
    QLinearGradient sky(0, 0, 0, farY);
    sky.setColorAt(0, style.skyTop);
    sky.setColorAt(1, style.skyHorizon);
    p.fillRect(QRectF(0, 0, image.width(), farY + 1), sky);
}

// Appends the visible stretches of one polyline to `out`. A line that leaves the clip area and
// comes back becomes several runs, each carrying its sheet and feature so that addLines can look
// up the name. The part must have at least one point, because the first is read unconditionally.
void MapRenderer::projectPart(const LoadedSheet& sheet, std::uint32_t feature, const Part& part,
                              const Viewport& vp, const GroundRect& clip, double tolerance,
                              Projected& out)
{
    const GeoPoint* pts = sheet.content.drawing.points.data() + part.firstPoint;
    const std::uint32_t n = part.pointCount;
    GroundPoint prev = ToGround(vp, pts[0]);
    bool open = false;
    // Keeps the arrays in step: two entries in `xy` for one in `depth`. A run's `first` therefore
    // indexes `depth` directly and `xy` at twice its value.
    auto append = [&](const GroundPoint& g) {
        const ScreenPoint s = vp.groundToScreen(g);
        out.xy.push_back(float(s.x));
        out.xy.push_back(float(s.y));
        out.depth.push_back(float(vp.depthScale(g.v)));
        ++out.runs.back().count;
    };
    auto close = [&] {
        if (!open)
            return;
        open = false;
        // Simplifies the finished run in place and cuts both arrays back to the points kept. This
        // relies on the open run being the last one, with nothing stored behind it.
        Projected::Run& run = out.runs.back();
        run.count = SimplifyRun(out.xy.data() + 2 * run.first, out.depth.data() + run.first,
                                run.count, 0.3f);
        out.xy.resize(2 * (std::size_t(run.first) + run.count));
        out.depth.resize(std::size_t(run.first) + run.count);
        if (run.count < 2) {
            out.xy.resize(2 * std::size_t(run.first));
            out.depth.resize(run.first);
            out.runs.pop_back();
        }
    };
    const double tol2 = tolerance * tolerance;
    for (std::uint32_t i = 1; i < n; ++i) {
        const GroundPoint g = ToGround(vp, pts[i]);
        const double du = g.u - prev.u, dv = g.v - prev.v;
        // The distance is taken from the last point used, not from the previous stored one, so
        // short steps add up: with tolerance 0.6 and steps of 0.25 along a straight line, the
        // third point, at 0.75, is used. The last point is exempt so that the line keeps its full
        // length.
        if (i + 1 < n && du * du + dv * dv < tol2)
            continue;
        double t0, t1;
        if (!ClipGroundSegment(prev, g, clip, t0, t1)) {
            close();
            prev = g;
            continue;
        }
        // t0 and t1 are the fractions of the segment where it enters and leaves the clip area. t0
        // > 0 means that the line comes in from outside here, so a new run starts at the entry
        // point. Otherwise the segment's start is already in the run as the end of the one before.
        if (!open || t0 > 0) {
            close();
            out.runs.push_back({std::uint32_t(out.depth.size()), 0, &sheet, feature});
            open = true;
            append(Lerp(prev, g, t0));
        }
        append(Lerp(prev, g, t1));
        // The line leaves the clip area within this segment, so the run ends here. Without this,
        // the place where it comes back would be joined to the exit by a false straight line.
        if (t1 < 1)
            close();
        prev = g;
    }
    close();
}

void MapRenderer::projectLines(const std::vector<Ref>& refs, const Viewport& vp,
                               const GroundRect& clip, Projected& out)
{
    out.clear();
    for (const Ref& ref : refs) {
        const DrawingSheet& d = ref.sheet->content.drawing;
        const Feature& f = d.features[ref.feature];
        for (std::uint32_t k = 0; k < f.partCount; ++k)
            projectPart(*ref.sheet, ref.feature, d.parts[f.firstPart + k], vp, clip, 0.6, out);
    }
}

// Projects one ring into `out`, using the member ground_ as scratch space. It returns false when
// fewer than three points are left after thinning and clipping; `out` and `coversClip` then keep
// their old values, so callers must check the result.
bool MapRenderer::projectRing(const LoadedSheet& sheet, const Part& part, const Viewport& vp,
                              const GroundRect& clip, double tolerance, QPolygonF& out,
                              bool* coversClip)
{
    const GeoPoint* pts = sheet.content.drawing.points.data() + part.firstPoint;
    ground_.clear();
    const double tol2 = tolerance * tolerance;
    bool inside = true;
    for (std::uint32_t i = 0; i < part.pointCount; ++i) {
        const GroundPoint g = ToGround(vp, pts[i]);
        // Thins against the last point kept. The end of the ring gets no special treatment, as a
        // filled polygon closes itself.
        if (!ground_.empty()) {
            const double du = g.u - ground_.back().u, dv = g.v - ground_.back().v;
            if (du * du + dv * dv < tol2)
                continue;
        }
        inside =
            inside && g.u >= clip.minU && g.u <= clip.maxU && g.v >= clip.minV && g.v <= clip.maxV;
        ground_.push_back(g);
    }
    if (!inside)
        ClipPolygon(ground_, clip);
    if (ground_.size() < 3)
        return false;
    if (coversClip) {
        // After clipping, a ring around the whole view is the clip rectangle itself.
        double area = 0;
        // Shoelace sum, giving twice the signed area; j trails i by one and starts at the last
        // point to include the closing edge. The sign depends on the ring's direction, hence the
        // fabs below.
        for (std::size_t i = 0, j = ground_.size() - 1; i < ground_.size(); j = i++)
            area += (ground_[j].u - ground_[i].u) * (ground_[j].v + ground_[i].v);
        // The match allows for rounding: with a clip area of 1000 by 800, the ring may differ by
        // less than 0.8 from 800000. A ring that needed no clipping is not reported as covering.
        const double clipArea = (clip.maxU - clip.minU) * (clip.maxV - clip.minV);
        *coversClip = !inside && std::fabs(std::fabs(area) / 2 - clipArea) < clipArea * 1e-6;
    }
    out.resize(int(ground_.size()));
    for (std::size_t i = 0; i < ground_.size(); ++i) {
        const ScreenPoint s = vp.groundToScreen(ground_[i]);
        out[int(i)] = QPointF(s.x, s.y);
    }
    return true;
}

// Queues the runs of one class in lines_, either as casing or as the line itself with its overlay.
// The casing pass ends before the label code, so a road offers its name in the fill pass alone.
void MapRenderer::addLines(const Projected& lines, FeatureClass cls, const MapStyle& style,
                           double zoom, bool casing, bool collectLabels)
{
    const LineLook look = style.line(cls, zoom);
    if (look.width <= 0 || (casing && look.casingWidth <= 0))
        return;
    std::vector<float> radii;
    for (const Projected::Run& run : lines.runs) {
        const int n = int(run.count);
        const float* xy = lines.xy.data() + 2 * std::size_t(run.first);
        const float* depth = lines.depth.data() + run.first;
        radii.resize(std::size_t(n));
        // The rasterizer gets half widths per point. Multiplying by the depth scale makes a road
        // narrower towards the distance: a width of 8 gives a radius of 4 where the scale is 1 and
        // of 2 where it is 0.5.
        const float half = (casing ? look.casingWidth : look.width) / 2;
        for (int i = 0; i < n; ++i)
            radii[std::size_t(i)] = half * depth[i];
        if (casing) {
            lines_.addPolyline(xy, n, radii.data(), 0, Argb(look.casing));
            continue;
        }
        lines_.addPolyline(xy, n, radii.data(), 0, Argb(look.colour), look.dashes);
        // A second, separately dashed stroke on top of the line just queued. It refills `radii`,
        // so addPolyline must have finished with the buffer when it returns.
        if (look.overlayWidth > 0) {
            for (int i = 0; i < n; ++i)
                radii[std::size_t(i)] = look.overlayWidth / 2 * depth[i];
            lines_.addPolyline(xy, n, radii.data(), 0, Argb(look.overlay), look.overlayDashes);
        }
        const DrawingSheet& d = run.sheet->content.drawing;
        const Feature& f = d.features[run.feature];
        if (!collectLabels || f.name == kNoString)
            continue;
        // The longest straight stretch of the run carries the name.
        int best = -1;
        // `best` is the index of the segment's end point, so the segment runs from best - 1 to
        // best, and -1 means that no segment has any length.
        double bestLength = 0;
        for (int i = 1; i < n; ++i) {
            const double length =
                std::hypot(xy[2 * i] - xy[2 * i - 2], xy[2 * i + 1] - xy[2 * i - 1]);
            if (length > bestLength) {
                bestLength = length;
                best = i;
            }
        }
        // Far off in the bird's-eye view names would crowd the horizon.
        if (best < 0 || bestLength < 40 || depth[best] < 0.4f)
            continue;
        const QPointF a(xy[2 * best - 2], xy[2 * best - 1]);
        const QPointF b(xy[2 * best], xy[2 * best + 1]);
        // The label keeps a pointer to the name in the sheet's string table, so the sheet must
        // stay loaded until drawPlacesAndLabels has used it. Priorities are offsets from Motorway,
        // and smaller ones are placed first.
        roadLabels_.push_back({&d.strings.at(f.name), int(cls) - int(FC::Motorway), (a + b) / 2,
                               std::atan2(b.y() - a.y(), b.x() - a.x()), bestLength});
    }
}

void MapRenderer::render(QImage& image, const Viewport& vp, const MapData& data,
                         const LayerSet& layers, const MapStyle& style, RenderStats* statsOut)
{
    RenderStats stats;
    const double zoom = ZoomOfMetresPerPixel(vp.metresPerPixel());
    // Detail level to load for this zoom. The thinning by distance below repeats the thresholds
    // 12.5 and 8.5, so the two places must change together.
    const int maxLevel = zoom >= 12.5 ? 2 : zoom >= 8.5 ? 1 : 0;
    const GroundRect clip = vp.groundClip();
    const WorldBox wb = vp.worldBoxOf(clip);
    // The corner with the smallest world coordinates gives the south-west, the one with the
    // largest the north-east. The resulting box selects features and places; exact clipping
    // happens later on the ground.
    const GeoPoint sw = GeoPointFromDegrees(LongitudeOfWorld({wb.minX, wb.minY}),
                                            LatitudeOfWorld({wb.minX, wb.minY}));
    const GeoPoint ne = GeoPointFromDegrees(LongitudeOfWorld({wb.maxX, wb.maxY}),
                                            LatitudeOfWorld({wb.maxX, wb.maxY}));
    const GeoBox box{sw.lon, sw.lat, ne.lon, ne.lat};

    image.fill(style.background);
    if (vp.perspective())
        drawSky(image, vp, style);

    // Sort what is in view into the drawing passes.
    std::vector<Ref> byClass[128];
    constexpr double kMetresPerUnit = kMercatorRadius * kPi / 180.0 / kUnitsPerDegree;
    // Length of a stored unit in pixels, at the scale of the equator. It turns box sizes into
    // rough screen sizes without projecting anything.
    const double unitsToPixels = kMetresPerUnit / vp.metresPerPixel();
    data.forEachFeature(box, maxLevel, [&](const LoadedSheet& sheet, std::uint32_t id) {
        const Feature& f = sheet.content.drawing.features[id];
        // byClass has 128 slots, so a class with a higher number is dropped here before it can be
        // used as an index.
        if (!layers.featureVisible(f.cls) || std::size_t(f.cls) >= 128)
            return;
        // Skip what would be smaller than a pixel or two (the latitude stretch is ignored: it
        // only makes features larger).
        double span =
            std::max(double(f.box.maxLon) - f.box.minLon, double(f.box.maxLat) - f.box.minLat) *
            unitsToPixels;
        if (vp.perspective() && DetailLevelOf(f) > 0) {
            // Far off, the ground is seen at a smaller scale: thin out its detail as the zoom
            // of that distance would. The largest features stay whatever their distance.
            const GroundPoint g = ToGround(vp, {int(f.box.minLon / 2 + f.box.maxLon / 2),
                                                int(f.box.minLat / 2 + f.box.maxLat / 2)});
            const double scale = vp.depthScale(std::max(0.0, g.v));
            // Halving the scale equals one zoom step down. At zoom 13 a feature at scale 0.5
            // counts as zoom 12, so level 2 detail is dropped there; at zoom 16 a building at that
            // distance counts as zoom 15 and goes too.
            const double farZoom = zoom + std::log2(scale);
            if (DetailLevelOf(f) > (farZoom >= 12.5  ? 2
                                    : farZoom >= 8.5 ? 1
                                                     : 0) ||
                (f.cls == FC::Building && farZoom < 15.5))
                return;
            span *= scale;
        }
        const GeometryKind kind = GeometryOf(f.cls);
        // Lines may be smaller than areas before they are dropped. Other kinds of geometry pass
        // whatever their size, since their extent says nothing about whether their name matters.
        if ((kind == GeometryKind::Area && span < 1.5) ||
            (kind == GeometryKind::Line && span < 0.7))
            return;
        byClass[std::size_t(f.cls)].push_back({&sheet, id});
    });

    {
        // This painter lives in a block of its own so that it has finished with the image before
        // the line rasterizer writes to it and further painters are opened on it.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(Qt::NoPen);
        QPolygonF ring;
        for (FC cls : kAreaOrder) {
            // An invalid colour is how the style says that a class is not filled; the whole class
            // is then skipped.
            const QColor fill = style.areaFill(cls);
            if (!fill.isValid())
                continue;
            // Buildings only close up, where they are more than specks.
            if (cls == FC::Building && zoom < 15.5)
                continue;
            const QColor outline = style.areaOutline(cls);
            const bool outlined = outline.isValid() && zoom >= 16.5;
            p.setBrush(fill);
            p.setPen(outlined ? QPen(outline, 1) : QPen(Qt::NoPen));
            // Thousands of small blocks: without smoothing they draw several times faster,
            // and their straight edges barely show it. Neighbouring land is the vast backdrop
            // of the country views, where smoothing its coasts would cost more than all else.
            const bool smooth = cls != FC::Building && cls != FC::ForeignLand;
            p.setRenderHint(QPainter::Antialiasing, smooth);
            for (const Ref& ref : byClass[std::size_t(cls)]) {
                const DrawingSheet& d = ref.sheet->content.drawing;
                const Feature& f = d.features[ref.feature];
                if (f.partCount == 1) {
                    // Must start as false, as projectRing sets it just when it succeeds. If it
                    // fails, the empty branch below leaves the stale contents of `ring` undrawn.
                    bool covers = false;
                    if (!projectRing(*ref.sheet, d.parts[f.firstPart], vp, clip, 0.7, ring,
                                     &covers)) {
                    } else if (covers) {
                        // Under the whole view: a plain fill, no edges to smooth.
                        p.setRenderHint(QPainter::Antialiasing, false);
                        p.drawPolygon(ring);
                        p.setRenderHint(QPainter::Antialiasing, smooth);
                    } else {
                        p.drawPolygon(ring, Qt::OddEvenFill);
                    }
                } else {
                    // The rings go into one path so that the odd-even rule works across them: a
                    // ring inside another becomes a hole. Drawn one by one, they would fill each
                    // other's holes.
                    QPainterPath path;
                    path.setFillRule(Qt::OddEvenFill);
                    for (std::uint32_t k = 0; k < f.partCount; ++k)
                        if (projectRing(*ref.sheet, d.parts[f.firstPart + k], vp, clip, 0.7, ring))
                            path.addPolygon(ring);
                    p.drawPath(path);
                }
                // Counts features handled, including those whose rings were clipped away entirely.
                ++stats.features;
            }
        }
    }

    // The line network, bottom first.
    lines_.clear();
    roadLabels_.clear();
    const bool roadNames = layers.roadNamesVisible();
    // The slots of projected_ are numbered from Motorway, so a class passed here must not come
    // before it in the enum and has to lie within the array.
    auto projected = [&](FC cls) -> Projected& {
        return projected_[std::size_t(cls) - std::size_t(FC::Motorway)];
    };
    for (FC cls : {FC::Stream, FC::River, FC::DistrictBorder, FC::ProvinceBorder, FC::CountryBorder,
                   FC::Railway, FC::Subway, FC::Ferry}) {
        projectLines(byClass[std::size_t(cls)], vp, clip, projected(cls));
        addLines(projected(cls), cls, style, zoom, false, false);
    }
    // All road casings are queued before the first fill. At a junction the fills then cover the
    // casings and the roads join, where drawing road by road would put an outline across the one
    // below. The fill pass reuses the projection made here.
    for (FC cls : kRoadOrder) {
        projectLines(byClass[std::size_t(cls)], vp, clip, projected(cls));
        addLines(projected(cls), cls, style, zoom, true, false);
    }
    for (FC cls : kRoadOrder)
        addLines(projected(cls), cls, style, zoom, false, roadNames);
    for (FC cls : {FC::Stream, FC::River, FC::DistrictBorder, FC::ProvinceBorder, FC::CountryBorder,
                   FC::Railway, FC::Subway, FC::Ferry, FC::Service, FC::Residential, FC::Tertiary,
                   FC::Secondary, FC::Primary, FC::Trunk, FC::Motorway})
        stats.features += int(byClass[std::size_t(cls)].size());
    stats.segments = int(lines_.size());
    // hardware_concurrency() may return 0 when the number is unknown; the clamp turns that into
    // one thread and stops at eight on larger machines.
    const int threads =
        threads_ > 0 ? threads_ : int(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
    lines_.render(image, threads);

    if (vp.perspective()) {
        // Haze where the drawn ground ends.
        QPainter p(&image);
        const double farY = vp.farEdgeY();
        // The same colour with zero alpha, so along the gradient just the opacity changes. The
        // haze is solid at the far edge, hiding the hard end of the ground, and is gone 15 percent
        // of the view height further down: 120 pixels for a height of 800.
        QColor clear = style.skyHorizon;
        clear.setAlpha(0);
        QLinearGradient haze(0, farY, 0, farY + vp.height() * 0.15);
        haze.setColorAt(0, style.skyHorizon);
        haze.setColorAt(1, clear);
        p.fillRect(QRectF(0, farY - 1, vp.width(), vp.height() * 0.15 + 1), haze);
    }

    // Fills the rest of the label space in order of importance and leaves placer_ as it is, so
    // that the area names below find what has been taken.
    drawPlacesAndLabels(image, vp, data, layers, style, zoom, box, stats);

    // Area and water names last: they yield to everything else. Region names label the
    // country-wide views.
    if (layers.areaNamesVisible()) {
        QPainter p(&image);
        for (FC cls :
             {FC::RegionArea, FC::WaterLabel, FC::AreaLabel, FC::Water, FC::Park, FC::Campus}) {
            // Region names show below zoom 8.5 and the other classes from there on: at zoom 7,
            // RegionArea passes and Water is skipped. Nothing is named below zoom 3, and AreaLabel
            // waits until 13.
            if ((cls == FC::RegionArea) != (zoom < 8.5) || zoom < 3 ||
                (cls == FC::AreaLabel && zoom < 13))
                continue;
            const bool water = cls == FC::WaterLabel || cls == FC::Water;
            const bool region = cls == FC::RegionArea;
            LabelImages::Style ls{region  ? 14
                                  : water ? 13
                                          : 12,
                                  region, water, water ? style.waterText : style.districtText,
                                  style.textHalo};
            for (const Ref& ref : byClass[std::size_t(cls)]) {
                const DrawingSheet& d = ref.sheet->content.drawing;
                const Feature& f = d.features[ref.feature];
                if (f.name == kNoString)
                    continue;
                const GeoBox& b = f.box;
                // Named areas are labelled only when they are large on the screen.
                if (GeometryOf(cls) == GeometryKind::Area &&
                    (double(b.maxLon) - b.minLon) * unitsToPixels < (region ? 60 : 90))
                    continue;
                const GeoPoint centre{int(b.minLon / 2 + b.maxLon / 2),
                                      int(b.minLat / 2 + b.maxLat / 2)};
                const GroundPoint g = ToGround(vp, centre);
                // Checks the depth range before projecting. The sideways range is not tested here;
                // the label goes on to the placer.
                if (g.v > clip.maxV || g.v < clip.minV)
                    continue;
                const ScreenPoint s = vp.groundToScreen(g);
                const QString text = QString::fromStdString(d.strings.at(f.name));
                const QImage& img = labelImages_.image(text, ls);
                const QRectF r(s.x - img.width() / 2.0, s.y - img.height() / 2.0, img.width(),
                               img.height());
                // place() both tests and reserves the rectangle, so a name that gets its space
                // here blocks those that follow.
                if (!placer_.place(OrientedRect::FromRect(r)))
                    continue;
                p.drawImage(r.topLeft(), img);
                ++stats.labels;
            }
        }
    }
    if (statsOut)
        *statsOut = stats;
}

const QImage& MapRenderer::poiIcon(int major, double radius, const MapStyle& style)
{
    // The key packs the low 8 bits of `major`, the radius in quarter pixels from bit 8, and the
    // night flag in bit 16. Radius 3.5 gives 14 and 5.0 gives 20; a radius of 64 would run into
    // the night bit. Nothing else of the style is in the key, so styles with the same night flag
    // share icons.
    const int key = (major & 0xFF) | int(radius * 4) << 8 | (style.night ? 1 << 16 : 0);
    auto it = poiIcons_.find(key);
    if (it != poiIcons_.end())
        return it->second;
    // Leaves a margin of one pixel around the dot, which holds the outer half of the 1.2 pixel
    // outline. Radius 3.5 gives a 9 pixel image, and callers place it one pixel up and left of the
    // dot.
    const int size = int(std::ceil(2 * radius)) + 2;
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(style.textHalo, 1.2));
    p.setBrush(style.placeColour(major));
    p.drawEllipse(QRectF(1, 1, 2 * radius, 2 * radius));
    // The painter has to let go of the image before it is moved into the cache.
    p.end();
    // Callers keep pointers to these images while more are added, so the container must not move
    // its elements on insertion.
    return poiIcons_.emplace(key, std::move(img)).first->second;
}

// Space goes to whoever asks first, so the order is the ranking: areas to keep clear, then towns,
// road names and points of interest. The points' dots are collected and copied in at the very end.
void MapRenderer::drawPlacesAndLabels(QImage& image, const Viewport& vp, const MapData& data,
                                      const LayerSet& layers, const MapStyle& style, double zoom,
                                      const GeoBox& box, RenderStats& stats)
{
    placer_.reset(vp.width(), vp.height());
    for (const QRectF& area : keepClear_)
        placer_.occupy(OrientedRect::FromRect(area));
    const GroundRect clip = vp.groundClip();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);

    struct Candidate
    {
        const LoadedSheet* sheet;
        std::uint32_t place;
        int priority;
    };
    std::vector<Candidate> seats, pois;
    const int placeLevel = zoom >= 14.5 ? 2 : zoom >= 6 ? 1 : 0;
    const bool names = layers.placeNamesVisible();
    data.forEachPlace(box, placeLevel, [&](const LoadedSheet& sheet, std::uint32_t id) {
        const PlaceRecord& pl = sheet.content.places.places[id];
        if (zoom < MinZoomOfPlace(pl.kind) || pl.name == kNoString)
            return;
        if (pl.kind == PlaceKind::PointOfInterest) {
            if (layers.placeCategoryVisible(pl.major))
                pois.push_back({&sheet, id, pl.rank});
        } else if (names) {
            // The kind outweighs the rank as long as ranks stay from 0 to 65535: kind 1 with rank
            // 500 gives 459252, ahead of kind 2 with rank 65535 at 458751.
            seats.push_back({&sheet, id, (8 - int(pl.kind)) * 65536 + pl.rank});
        }
    });
    auto byPriority = [](const Candidate& a, const Candidate& b) {
        return a.priority > b.priority;
    };
    // A stable sort keeps equal places in the order MapData delivered them, so the same input
    // gives the same winners.
    std::stable_sort(seats.begin(), seats.end(), byPriority);
    std::stable_sort(pois.begin(), pois.end(), byPriority);

    // Returns false and leaves `s` unset for places outside the clip area, which the search box
    // may well include.
    auto screenOf = [&](GeoPoint pos, ScreenPoint& s) {
        const GroundPoint g = ToGround(vp, pos);
        if (g.u < clip.minU || g.u > clip.maxU || g.v < clip.minV || g.v > clip.maxV)
            return false;
        s = vp.groundToScreen(g);
        return true;
    };

    // Cities, towns and villages: a dot and the name beside it, where there is room.
    for (const Candidate& c : seats) {
        const PlaceRecord& pl = c.sheet->content.places.places[c.place];
        ScreenPoint s;
        if (!screenOf(pl.position, s))
            continue;
        const bool major = pl.kind <= PlaceKind::CitySeat;
        const LabelImages::Style ls{PlacePixelSize(pl.kind), major, false, style.text,
                                    style.textHalo};
        const QString text = QString::fromStdString(c.sheet->content.places.strings.at(pl.name));
        const QSizeF size = labelImages_.textSize(text, ls);
        const double dot = major ? 4.0 : 3.0;
        const QRectF dotRect(s.x - dot, s.y - dot, 2 * dot, 2 * dot);
        const double w = size.width() + 2 * LabelImages::kHalo;
        const double h = size.height() + 2 * LabelImages::kHalo;
        // Positions for the name in order of preference: right, left, above, below. Each leaves a
        // gap of one or two pixels to the dot, so name and dot do not compete for the same space.
        const QRectF options[4] = {
            {s.x + dot + 2, s.y - h / 2, w, h},
            {s.x - dot - 2 - w, s.y - h / 2, w, h},
            {s.x - w / 2, s.y - dot - 1 - h, w, h},
            {s.x - w / 2, s.y + dot + 1, w, h},
        };
        if (!placer_.isFree(OrientedRect::FromRect(dotRect)))
            continue;
        // The first free position wins. If none is free the dot is not drawn either, so no town
        // appears without its name.
        for (const QRectF& r : options) {
            if (!placer_.isFree(OrientedRect::FromRect(r)))
                continue;
            placer_.place(OrientedRect::FromRect(r));
            placer_.place(OrientedRect::FromRect(dotRect));
            p.setPen(QPen(style.textHalo, 1.5));
            p.setBrush(pl.kind == PlaceKind::Capital ? QColor(0xD0, 0x30, 0x30) : style.text);
            p.drawEllipse(dotRect);
            p.drawImage(QPointF(r.left() - 1, r.top() - 1), labelImages_.image(text, ls));
            ++stats.places;
            ++stats.labels;
            break;
        }
    }

    // Road names along the roads, the most important roads first, each name once in a while.
    std::stable_sort(
        roadLabels_.begin(), roadLabels_.end(), [](const RoadLabel& a, const RoadLabel& b) {
            // More important classes come first, and within a class the longest stretch, which has
            // the best chance of holding its name.
            return a.priority != b.priority ? a.priority < b.priority : a.length > b.length;
        });
    struct NameInfo
    {
        QString text;
        QSizeF flat, steep;
        std::vector<QPointF> placed;
    };
    // Keyed by the address of the stored string, so features that share a string also share its
    // measurements and its list of placed labels.
    std::unordered_map<const std::string*, NameInfo> roadNames;
    const LabelImages::Style roadStyle{12, false, false, style.roadText, style.textHalo};
    LabelImages::Style steepStyle = roadStyle;
    steepStyle.vertical = true;
    for (const RoadLabel& label : roadLabels_) {
        auto [it, fresh] = roadNames.try_emplace(label.name);
        NameInfo& info = it->second;
        if (fresh) {
            info.text = QString::fromStdString(*label.name);
            info.flat = labelImages_.textSize(info.text, roadStyle);
            info.steep = labelImages_.textSize(info.text, steepStyle);
        }
        double angle = RightReading(label.angle);
        // Along steep roads the characters stand in a column that follows the road.
        const bool steep = std::fabs(angle) > 55 * kPi / 180;
        // A quarter turn back gives the column's lean from the vertical: a road at 80 degrees gets
        // -10, one at -80 gets 10.
        if (steep)
            angle = angle > 0 ? angle - kPi / 2 : angle + kPi / 2;
        const QSizeF size = steep ? info.steep : info.flat;
        // The text needs its length along the road plus 12 pixels: a name 80 pixels long needs a
        // stretch of at least 92. For a column, the height is what runs along the road.
        if ((steep ? size.height() : size.width()) + 12 > label.length)
            continue;
        const bool tooClose =
            std::any_of(info.placed.begin(), info.placed.end(), [&](const QPointF& q) {
                const QPointF d = q - label.centre;
                // Compares squares to avoid a root. Only labels that were really placed are in the
                // list, so a candidate that found no room does not block a later one nearby.
                return d.x() * d.x() + d.y() * d.y() < 260.0 * 260.0;
            });
        if (tooClose)
            continue;
        const OrientedRect r{label.centre, size.width() / 2 + 2, size.height() / 2 + 1, angle};
        if (!placer_.place(r))
            continue;
        info.placed.push_back(label.centre);
        const QImage& img = labelImages_.image(info.text, steep ? steepStyle : roadStyle);
        // The copy is also rounded to whole pixels, which keeps the text from being resampled. The
        // space was reserved with the true angle, a difference of less than 3 degrees.
        if (std::fabs(angle) < 3 * kPi / 180) {
            // Level enough: a plain copy is sharper and far cheaper than a turned one.
            p.drawImage(QPointF(std::round(label.centre.x() - img.width() / 2.0),
                                std::round(label.centre.y() - img.height() / 2.0)),
                        img);
        } else {
            p.save();
            // Moving the origin to the label's centre before turning makes the text rotate about
            // its own middle. save() and restore() keep the transform from reaching later drawing.
            p.translate(label.centre);
            p.rotate(angle * 180.0 / kPi);
            p.drawImage(QPointF(-img.width() / 2.0, -img.height() / 2.0), img);
            p.restore();
        }
        ++stats.labels;
    }

    // Places of interest: a coloured dot, named close up.
    struct IconDraw
    {
        const QImage* icon;
        int x, y;
    };
    std::vector<IconDraw> icons;
    const bool poiNames = zoom >= 16;
    const LabelImages::Style poiStyle{11, false, false, style.poiText, style.textHalo};
    for (const Candidate& c : pois) {
        const PlaceRecord& pl = c.sheet->content.places.places[c.place];
        ScreenPoint s;
        if (!screenOf(pl.position, s))
            continue;
        // Far off in the bird's-eye view they would only speckle the ground.
        if (vp.perspective()) {
            // screenOf hands back just the screen position, so the ground position is recovered
            // from it to learn the distance.
            GroundPoint g;
            vp.screenToGround(s, g);
            if (vp.depthScale(g.v) < 0.5)
                continue;
        }
        const double radius = zoom >= 16 ? 5.0 : 3.5;
        const QRectF icon(std::round(s.x - radius), std::round(s.y - radius), 2 * radius,
                          2 * radius);
        // Before their names show, dots keep a distance from each other: a street map is not
        // to be buried under them.
        const double spacing = poiNames ? 1 : 7;
        if (!placer_.place(
                OrientedRect::FromRect(icon.adjusted(-spacing, -spacing, spacing, spacing))))
            continue;
        // The dot's corner was rounded to whole pixels, so the conversion to int loses nothing.
        // The extra pixel makes up for the margin that poiIcon leaves around the dot.
        icons.push_back(
            {&poiIcon(pl.major, radius, style), int(icon.left()) - 1, int(icon.top()) - 1});
        ++stats.places;
        if (!poiNames)
            continue;
        const QString text = QString::fromStdString(c.sheet->content.places.strings.at(pl.name));
        const QImage& img = labelImages_.image(text, poiStyle);
        const QRectF r(icon.right() + 1, s.y - img.height() / 2.0, img.width(), img.height());
        // The rectangle is shrunk by a pixel so that it does not touch the space its own dot has
        // just reserved. If the name finds no room, the dot stays without it.
        if (placer_.place(OrientedRect::FromRect(r.adjusted(1, 1, -1, -1)))) {
            p.drawImage(r.topLeft(), img);
            ++stats.labels;
        }
    }
    // The painter must be finished before BlitOver writes to the same image through its scan
    // lines.
    p.end();
    // Thousands of small dots: copied straight into the pixels, where QPainter would spend more
    // time setting each copy up than copying it. No label overlaps them.
    for (const IconDraw& d : icons)
        BlitOver(image, *d.icon, d.x, d.y);
}

} // namespace kelda
