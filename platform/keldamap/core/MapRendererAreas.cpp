// The area pass: land use, water and buildings filled with QPainter, bottom first.

#include "keldamap/core/MapData.h"
#include "keldamap/core/MapRenderer.h"
#include "keldamap/core/MapStyle.h"
#include "keldamap/core/RendererShared.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace kelda {

using namespace renderer;

namespace {

// Areas in drawing order, bottom first.
constexpr FC kAreaOrder[] = {FC::ForeignLand, FC::Land,   FC::Urban, FC::Industrial, FC::Campus,
                             FC::Airport,     FC::Forest, FC::Park,  FC::Water,      FC::Building};

// Sutherland-Hodgman against one edge of the rectangle.
template <class Inside, class Cross>
void ClipPolygonEdge(std::vector<GroundPoint>& in, std::vector<GroundPoint>& out, Inside inside,
                     Cross cross)
{
    // Walks the edges from prev to cur, starting with the one that closes the ring, so the first
    // point need not be repeated at the end. A crossing goes in before cur, which keeps the
    // corners in order.
    out.clear();
    const std::size_t n = in.size();
    for (std::size_t i = 0; i < n; ++i) {
        const GroundPoint& cur = in[i];
        const GroundPoint& prev = in[(i + n - 1) % n];
        const bool curIn = inside(cur), prevIn = inside(prev);
        if (curIn != prevIn)
            out.push_back(cross(prev, cur));
        if (curIn)
            out.push_back(cur);
    }
    // The result ends up in `in`, ready for the next edge, and the old buffer becomes the scratch
    // space. An empty polygon stays empty.
    std::swap(in, out);
}

// Cuts against the four sides in turn, each cut working on the result of the one before. A concave
// ring that leaves the rectangle and returns stays one polygon, its pieces joined along the
// border.
void ClipPolygon(std::vector<GroundPoint>& poly, const GroundRect& r)
{
    std::vector<GroundPoint> scratch;
    // Called only for ends on different sides of u, so the divisor is not zero. From a.u = 2 to
    // b.u = 10 with u = 4 the fraction is 2 / 8 = 0.25.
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

} // namespace

// Takes a ring to ground coordinates, thins it, clips it and converts the rest to the screen. When
// fewer than three points remain it returns false and leaves `out` and `coversClip` as they were,
// so the caller has to initialise the flag.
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
        // Distance is measured from the last point kept, not the last one read, so a run of tiny
        // steps adds up until a point is kept. With a tolerance of 0.7 the limit is 0.49: a step
        // of (0.5, 0.4) gives 0.41 and is dropped.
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
        // Sums twice the signed area; the sign depends on the winding, hence the inner fabs below.
        // A rectangle of 10 by 4 gives 80 or -80, and half of that matches a clipArea of 40.
        for (std::size_t i = 0, j = ground_.size() - 1; i < ground_.size(); j = i++)
            area += (ground_[j].u - ground_[i].u) * (ground_[j].v + ground_[i].v);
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

// Needs passes_ filled for this same frame. Overlaps are settled by kAreaOrder, whatever order the
// data has, and a class not listed there is not filled.
void MapRenderer::drawAreas(QImage& image, const Frame& frame, RenderStats& stats)
{
    const Viewport& vp = frame.vp;
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    QPolygonF ring;
    for (FC cls : kAreaOrder) {
        // An invalid colour from the style means the class is not drawn.
        const QColor fill = frame.style.areaFill(cls);
        if (!fill.isValid())
            continue;
        // Buildings only close up, where they are more than specks.
        if (cls == FC::Building && frame.zoom < 15.5)
            continue;
        const QColor outline = frame.style.areaOutline(cls);
        const bool outlined = outline.isValid() && frame.zoom >= 16.5;
        p.setBrush(fill);
        p.setPen(outlined ? QPen(outline, 1) : QPen(Qt::NoPen));
        // Thousands of small blocks: without smoothing they draw several times faster, and
        // their straight edges barely show it. Neighbouring land is the vast backdrop of the
        // country views, where smoothing its coasts would cost more than all else.
        const bool smooth = cls != FC::Building && cls != FC::ForeignLand;
        p.setRenderHint(QPainter::Antialiasing, smooth);
        for (const Ref& ref : passes_[std::size_t(cls)]) {
            const DrawingSheet& d = ref.sheet->content.drawing;
            const Feature& f = d.features[ref.feature];
            // The cover test is made for single rings alone: with several parts, one ring around
            // the view says nothing about a hole inside it.
            if (f.partCount == 1) {
                bool covers = false;
                if (!projectRing(*ref.sheet, d.parts[f.firstPart], vp, frame.clip, 0.7, ring,
                                 &covers)) {
                } else if (covers) {
                    // Under the whole view: a plain fill, no edges to smooth.
                    p.setRenderHint(QPainter::Antialiasing, false);
                    p.drawPolygon(ring);
                    // Back to the setting of the class, or the features after this one would lose
                    // their smoothing.
                    p.setRenderHint(QPainter::Antialiasing, smooth);
                } else {
                    p.drawPolygon(ring, Qt::OddEvenFill);
                }
            } else {
                // All rings go into one path, so a point inside both the outer ring and a hole is
                // enclosed twice and stays unfilled, while an island in that hole is enclosed
                // three times and is filled.
                QPainterPath path;
                path.setFillRule(Qt::OddEvenFill);
                for (std::uint32_t k = 0; k < f.partCount; ++k)
                    if (projectRing(*ref.sheet, d.parts[f.firstPart + k], vp, frame.clip, 0.7,
                                    ring))
                        path.addPolygon(ring);
                p.drawPath(path);
            }
            ++stats.features;
        }
    }
}

} // namespace kelda
