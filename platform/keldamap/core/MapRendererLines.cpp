// The line pass: rivers, borders, railways and roads projected to the screen, clipped and
// simplified, and handed to the LineRasterizer (casings under fills, the important roads on top).

#include "keldamap/core/LayerSet.h"
#include "keldamap/core/MapData.h"
#include "keldamap/core/MapRenderer.h"
#include "keldamap/core/MapStyle.h"
#include "keldamap/core/RendererShared.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace kelda {

using namespace renderer;

namespace {

// Roads from the least to the most important: the important ones are drawn over the others.
constexpr FC kRoadOrder[] = {FC::Service, FC::Residential, FC::Tertiary, FC::Secondary,
                             FC::Primary, FC::Trunk,       FC::Motorway};
// The other lines, drawn under the roads.
constexpr FC kLineOrder[] = {FC::Stream,        FC::River,   FC::DistrictBorder, FC::ProvinceBorder,
                             FC::CountryBorder, FC::Railway, FC::Subway,         FC::Ferry};

// Drops points that lie within `tolerance` pixels of the line through their neighbours, so that
// straight streets split at every junction become one long segment for the rasterizer. Returns
// the number of points kept.
std::uint32_t SimplifyRun(float* xy, float* depth, std::uint32_t n, float tolerance)
{
    // With fewer than three points there is nothing between the ends to drop.
    if (n < 3)
        return n;
    // The arrays are compacted in place: kept is the next free slot, anchor the old index of the
    // last point written. kept never passes anchor + 1, so a write cannot destroy a point that is
    // still to be tested.
    std::uint32_t kept = 1, anchor = 0;
    auto deviates = [&](std::uint32_t a, std::uint32_t b) {
        const float ax = xy[2 * a], ay = xy[2 * a + 1];
        const float dx = xy[2 * b] - ax, dy = xy[2 * b + 1] - ay;
        const float len2 = dx * dx + dy * dy;
        for (std::uint32_t k = a + 1; k < b; ++k) {
            const float px = xy[2 * k] - ax, py = xy[2 * k + 1] - ay;
            // cross is the point's distance from the chord times the chord's length, so comparing
            // squares needs no root. For a chord from (0, 0) to (10, 0), a point (5, 1) and a
            // tolerance of 0.3, cross is -10, and 100 exceeds 0.09 * 100 = 9: the point deviates.
            const float cross = px * dy - py * dx;
            // This catches a point beyond the chord's end that has no sideways offset: on a chord
            // of 5 pixels, a point 10 pixels along gives cross 0, but 50 exceeds 25.
            const float along = px * dx + py * dy;
            if (cross * cross > tolerance * tolerance * len2 || along < 0 || along > len2)
                return true;
        }
        return false;
    };
    for (std::uint32_t i = 2; i < n; ++i) {
        // When the chord to i no longer fits, the point before i is kept, as the chord to it was
        // still accepted. The limit of 12 keeps the repeated scan short on long straight runs.
        if (i - anchor > 12 || deviates(anchor, i)) {
            anchor = i - 1;
            xy[2 * kept] = xy[2 * anchor];
            xy[2 * kept + 1] = xy[2 * anchor + 1];
            depth[kept] = depth[anchor];
            ++kept;
        }
    }
    // The last point is written whatever the tests said, so a run keeps its true end.
    xy[2 * kept] = xy[2 * (n - 1)];
    xy[2 * kept + 1] = xy[2 * (n - 1) + 1];
    depth[kept] = depth[n - 1];
    return kept + 1;
}

QRgb Argb(const QColor& c)
{
    return c.rgba();
}

} // namespace

void MapRenderer::projectPart(const LoadedSheet& sheet, std::uint32_t feature, const Part& part,
                              const Viewport& vp, const GroundRect& clip, double tolerance,
                              Projected& out)
{
    const GeoPoint* pts = sheet.content.drawing.points.data() + part.firstPoint;
    const std::uint32_t n = part.pointCount;
    GroundPoint prev = ToGround(vp, pts[0]);
    bool open = false;
    // Adds to the last run, so one must have been pushed before. A point takes two floats in xy
    // and one in depth, hence run.first indexes depth directly and xy doubled.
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
        // The open run is the tail of both arrays, so shortening them to its new count leaves
        // earlier runs alone.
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
        // prev stays put when a point is skipped, so tiny steps add up: with a tolerance of 0.6,
        // points at 0.25 and 0.5 are skipped and the one at 0.75 is taken. The last point is
        // exempt, or the part would lose its end.
        if (i + 1 < n && du * du + dv * dv < tol2)
            continue;
        double t0, t1;
        if (!ClipGroundSegment(prev, g, clip, t0, t1)) {
            close();
            prev = g;
            continue;
        }
        // t0 and t1 bound the visible share of the segment. With t0 above 0 the line enters the
        // clip area here and a new run starts at the entry point; with an open run and t0 at 0,
        // prev is already stored and only the end is added.
        if (!open || t0 > 0) {
            close();
            out.runs.push_back({std::uint32_t(out.depth.size()), 0, &sheet, feature});
            open = true;
            append(Lerp(prev, g, t0));
        }
        append(Lerp(prev, g, t1));
        // Ending the run where the line leaves the area keeps a later re-entry from being joined
        // to it across the hidden gap.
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

void MapRenderer::addLines(const Projected& lines, FeatureClass cls, const Frame& frame,
                           bool casing)
{
    const LineLook look = frame.style.line(cls, frame.zoom);
    if (look.width <= 0 || (casing && look.casingWidth <= 0))
        return;
    std::vector<float> radii;
    for (const Projected::Run& run : lines.runs) {
        const int n = int(run.count);
        const float* xy = lines.xy.data() + 2 * std::size_t(run.first);
        const float* depth = lines.depth.data() + run.first;
        radii.resize(std::size_t(n));
        // The depth of each point scales the half width, so lines get thinner towards the horizon:
        // a width of 6 at depth 0.5 gives a radius of 1.5.
        const float half = (casing ? look.casingWidth : look.width) / 2;
        for (int i = 0; i < n; ++i)
            radii[std::size_t(i)] = half * depth[i];
        if (casing) {
            lines_.addPolyline(xy, n, radii.data(), 0, Argb(look.casing));
            continue;
        }
        lines_.addPolyline(xy, n, radii.data(), 0, Argb(look.colour), look.dashes);
        if (look.overlayWidth > 0) {
            for (int i = 0; i < n; ++i)
                radii[std::size_t(i)] = look.overlayWidth / 2 * depth[i];
            lines_.addPolyline(xy, n, radii.data(), 0, Argb(look.overlay), look.overlayDashes);
        }
    }
}

// Adds at most one label per run, so a road cut into several runs can show its name more than
// once. The runs must already be projected, and roadLabels_ is appended to, not cleared.
void MapRenderer::collectRoadLabels(const Projected& lines, FeatureClass cls, const Frame& frame)
{
    if (frame.style.line(cls, frame.zoom).width <= 0)
        return;
    for (const Projected::Run& run : lines.runs) {
        const int n = int(run.count);
        const float* xy = lines.xy.data() + 2 * std::size_t(run.first);
        const float* depth = lines.depth.data() + run.first;
        const DrawingSheet& d = run.sheet->content.drawing;
        const Feature& f = d.features[run.feature];
        if (f.name == kNoString)
            continue;
        // The longest straight stretch of the run carries the name.
        int best = -1;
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
        // A stretch from (100, 200) to (160, 200) gives centre (130, 200), angle 0 and length 60.
        // The label points into the sheet's strings, so the sheet must outlive it.
        roadLabels_.push_back({&d.strings.at(f.name), int(cls) - int(FC::Motorway), (a + b) / 2,
                               std::atan2(b.y() - a.y(), b.x() - a.x()), bestLength});
    }
}

void MapRenderer::drawLineNetwork(QImage& image, const Frame& frame, bool labelRoads,
                                  RenderStats& stats)
{
    lines_.clear();
    auto refs = [&](FC cls) -> const std::vector<Ref>& { return passes_[std::size_t(cls)]; };
    for (FC cls : kLineOrder) {
        projectLines(refs(cls), frame.vp, frame.clip, projected(cls));
        addLines(projected(cls), cls, frame, false);
    }
    // All casings are queued before the first fill, so that no casing cuts across another road's
    // fill at a junction. This loop also does the projection; the next one reuses projected(cls).
    for (FC cls : kRoadOrder) {
        projectLines(refs(cls), frame.vp, frame.clip, projected(cls));
        addLines(projected(cls), cls, frame, true);
    }
    for (FC cls : kRoadOrder) {
        addLines(projected(cls), cls, frame, false);
        if (labelRoads)
            collectRoadLabels(projected(cls), cls, frame);
    }
    // Features count even when their class has no width at this zoom. They are added to the old
    // total, while segments is replaced.
    for (FC cls : kLineOrder)
        stats.features += int(refs(cls).size());
    for (FC cls : kRoadOrder)
        stats.features += int(refs(cls).size());
    stats.segments = int(lines_.size());
    // hardware_concurrency may return 0 for an unknown count, which the clamp turns into 1.
    const int threads =
        threads_ > 0 ? threads_ : int(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
    lines_.render(image, threads);
}

void MapRenderer::collectRoadLabels(const Frame& frame)
{
    // Gathers the names without queuing any lines. Run together with drawLineNetwork and
    // labelRoads, it would add the same names twice.
    for (FC cls : kRoadOrder) {
        projectLines(passes_[std::size_t(cls)], frame.vp, frame.clip, projected(cls));
        collectRoadLabels(projected(cls), cls, frame);
    }
}

MapRenderer::Projected& MapRenderer::projected(FeatureClass cls)
{
    // Slots count from FC::Motorway, so a class with a smaller value would wrap round to a huge
    // index.
    return projected_[std::size_t(cls) - std::size_t(FC::Motorway)];
}

} // namespace kelda
