/*
 * Draws one frame from the background up: sky, ground, haze, then symbols and names, which claim
 * screen room in the order they are drawn. The ground is either drawn in full or copied from
 * cached tiles, and both ways rest on selectFeatures, which sorts what is in view into passes_ by
 * feature class. The area, line and name passes read those lists, so the selection must run before
 * them, and again after tiles were drawn, because tiles overwrite it. Names and symbols share one
 * LabelPlacer, which makes the order of the calls in render their order of precedence.
 */
#include "keldamap/core/MapRenderer.h"

#include "keldamap/core/LayerSet.h"
#include "keldamap/core/MapData.h"
#include "keldamap/core/MapStyle.h"
#include "keldamap/core/RendererShared.h"
#include "sheet/GeoMath.h"

#include <QLinearGradient>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace kelda {

using namespace renderer;

namespace {
// From this zoom on the whole street network is drawn.
constexpr double kStreetZoom = 12.5;
} // namespace

MapRenderer::MapRenderer() = default;

void MapRenderer::setThreads(int threads)
{
    threads_ = threads;
}

void MapRenderer::render(QImage& image, const Viewport& vp, const MapData& data,
                         const LayerSet& layers, const MapStyle& style, RenderStats* statsOut)
{
    RenderStats stats;
    const Frame frame = frameOf(vp, layers, style);
    image.fill(style.background);
    if (vp.perspective())
        drawSky(image, frame);
    // Emptied even when road names are hidden: drawRoadNames runs regardless and would repeat the
    // labels of an earlier frame.
    roadLabels_.clear();
    const bool labelRoads = layers.roadNamesVisible();
    // Resampling the screen costs about what a full draw of a street map's many lines does;
    // it pays off for turned views at street scales only.
    const bool tiled = groundTiles_ && vp.rotation() != 0 && frame.zoom >= kStreetZoom;
    if (tiled && drawGroundFromTiles(image, frame, data)) {
        // Drawing a tile leaves that tile's selection in passes_, while the road and area names
        // need the one for the whole view.
        selectFeatures(frame, data);
        if (labelRoads)
            collectRoadLabels(frame);
    } else {
        selectFeatures(frame, data);
        drawAreas(image, frame, stats);
        drawLineNetwork(image, frame, labelRoads, stats);
    }
    if (vp.perspective())
        drawHaze(image, frame);

    // The placer starts empty and the reserved areas go in first, so whatever is placed later has
    // to yield to them.
    placer_.reset(vp.width(), vp.height());
    for (const QRectF& area : keepClear_)
        placer_.occupy(OrientedRect::FromRect(area));
    {
        // This painter must be gone before drawPointsOfInterest opens its own, as an image takes
        // one active painter at a time.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        selectPlaces(frame, data);
        drawPlaceNames(p, frame, stats);
        drawRoadNames(p, frame, stats);
    }
    drawPointsOfInterest(image, frame, stats);
    // Area and water names last: they yield to everything else.
    if (layers.areaNamesVisible())
        drawAreaNames(image, frame, stats);
    if (statsOut)
        *statsOut = stats;
}

MapRenderer::Frame MapRenderer::frameOf(const Viewport& vp, const LayerSet& layers,
                                        const MapStyle& style)
{
    constexpr double kMetresPerUnit = kMercatorRadius * kPi / 180.0 / kUnitsPerDegree;
    // Frame keeps references to the viewport, layers and style, so it must not outlive them. The
    // last value is a ratio: with units of 1 m and pixels of 4 m it would be 0.25 pixels per unit.
    return {vp,
            layers,
            style,
            ZoomOfMetresPerPixel(vp.metresPerPixel()),
            vp.groundClip(),
            vp.geoClip(),
            kMetresPerUnit / vp.metresPerPixel()};
}

bool MapRenderer::drawGroundFromTiles(QImage& image, const Frame& frame, const MapData& data)
{
    // The style is compared by address, so these two colours are held as well to notice a change
    // of them within the same object. Position and rotation are left out, which lets the tiles
    // survive moving and turning.
    TileContent content{data.generation(),
                        &frame.style,
                        frame.style.background.rgba(),
                        frame.style.land.rgba(),
                        frame.vp.metresPerPixel(),
                        {}};
    for (std::size_t cls = 0; cls < content.features.size(); ++cls)
        content.features[cls] = frame.layers.featureVisible(FeatureClass(cls));
    if (!(content == tileContent_)) {
        tiles_.clear();
        tileContent_ = content;
    }
    // A tile is drawn like a small view with its own frame. Road labels are not collected here,
    // since their positions would be in the tile's pixels; render collects them for the view
    // afterwards.
    return tiles_.paint(image, frame.vp, [&](QImage& tile, const Viewport& tv) {
        const Frame tileFrame = frameOf(tv, frame.layers, frame.style);
        RenderStats ignored;
        tile.fill(frame.style.background);
        selectFeatures(tileFrame, data);
        drawAreas(tile, tileFrame, ignored);
        drawLineNetwork(tile, tileFrame, false, ignored);
    });
}

void MapRenderer::selectFeatures(const Frame& frame, const MapData& data)
{
    const Viewport& vp = frame.vp;
    const double zoom = frame.zoom;
    const int maxLevel = zoom >= kStreetZoom ? 2 : zoom >= 8.5 ? 1 : 0;
    for (auto& refs : passes_)
        refs.clear();
    data.forEachFeature(frame.box, maxLevel, [&](const LoadedSheet& sheet, std::uint32_t id) {
        const Feature& f = sheet.content.drawing.features[id];
        // The second test keeps the index into passes_ within its 128 lists.
        if (!frame.layers.featureVisible(f.cls) || std::size_t(f.cls) >= passes_.size())
            return;
        // Skip what would be smaller than a pixel or two (the latitude stretch is ignored: it
        // only makes features larger).
        double span =
            std::max(double(f.box.maxLon) - f.box.minLon, double(f.box.maxLat) - f.box.minLat) *
            frame.unitsToPixels;
        if (vp.perspective() && DetailLevelOf(f) > 0) {
            // Far off, the ground is seen at a smaller scale: thin out its detail as the zoom
            // of that distance would. The largest features stay whatever their distance.
            const GroundPoint g = ToGround(vp, {int(f.box.minLon / 2 + f.box.maxLon / 2),
                                                int(f.box.minLat / 2 + f.box.maxLat / 2)});
            const double scale = vp.depthScale(std::max(0.0, g.v));
            // A scale of 0.25 takes two levels off: a feature seen at zoom 14 is judged as at 12,
            // below kStreetZoom, so detail level 2 goes.
            const double farZoom = zoom + std::log2(scale);
            if (DetailLevelOf(f) > (farZoom >= kStreetZoom ? 2
                                    : farZoom >= 8.5       ? 1
                                                           : 0) ||
                (f.cls == FC::Building && farZoom < 15.5))
                return;
            // The size test below then works on apparent size: an area of 2 pixels at scale 0.6
            // counts as 1.2 and is dropped.
            span *= scale;
        }
        const GeometryKind kind = GeometryOf(f.cls);
        if ((kind == GeometryKind::Area && span < 1.5) ||
            (kind == GeometryKind::Line && span < 0.7))
            return;
        // The entry points into the map data, so it is good only while that sheet stays loaded.
        passes_[std::size_t(f.cls)].push_back({&sheet, id});
    });
}

void MapRenderer::drawSky(QImage& image, const Frame& frame)
{
    const double farY = frame.vp.farEdgeY();
    if (farY <= 0)
        return;
    QPainter p(&image);
    QLinearGradient sky(0, 0, 0, farY);
    sky.setColorAt(0, frame.style.skyTop);
    sky.setColorAt(1, frame.style.skyHorizon);
    p.fillRect(QRectF(0, 0, image.width(), farY + 1), sky);
}

void MapRenderer::drawHaze(QImage& image, const Frame& frame)
{
    // Haze where the drawn ground ends.
    const Viewport& vp = frame.vp;
    QPainter p(&image);
    const double farY = vp.farEdgeY();
    QColor clear = frame.style.skyHorizon;
    // The same colour at alpha 0, so that the band, 90 pixels high in a 600 pixel view, changes in
    // opacity alone.
    clear.setAlpha(0);
    QLinearGradient haze(0, farY, 0, farY + vp.height() * 0.15);
    haze.setColorAt(0, frame.style.skyHorizon);
    haze.setColorAt(1, clear);
    p.fillRect(QRectF(0, farY - 1, vp.width(), vp.height() * 0.15 + 1), haze);
}

} // namespace kelda
