#pragma once

// Draws the map of a viewport into an image: areas with QPainter, the line network (roads,
// railways, rivers, borders) with the LineRasterizer, then place symbols and labels placed
// without collisions. Decorations and overlays (vehicle, scale bar, prompts) are the control's.

#include "keldamap/core/GroundTiles.h"
#include "keldamap/core/LabelImages.h"
#include "keldamap/core/LabelPlacer.h"
#include "keldamap/core/LineRasterizer.h"
#include "keldamap/core/Viewport.h"

#include <QImage>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <array>
#include <map>
#include <vector>

class QPainter;

namespace kelda {

class LayerSet;
class MapData;
class MapStyle;
struct LoadedSheet;

struct RenderStats
{
    int features = 0; // features drawn
    int segments = 0; // line segments handed to the rasterizer
    int places = 0;   // place symbols drawn
    int labels = 0;   // labels placed
};

class MapRenderer
{
public:
    MapRenderer();

    // Threads for the line network; 0 picks from the machine.
    void setThreads(int threads);
    // Screen areas no label or place symbol may cover (decorations over the map).
    void setKeepClear(std::vector<QRectF> areas) { keepClear_ = std::move(areas); }
    // While on, flat turned views at street scales show the ground (areas and lines) from
    // cached tiles, the names and places exact over it: for the frames of a heading-up view
    // that follows a moving vehicle. Off, the default, every frame draws the ground in full.
    void setGroundTiles(bool on) { groundTiles_ = on; }
    bool groundTiles() const { return groundTiles_; }
    // Ground tiles drawn since they last had to be dropped.
    int tileCount() const { return tiles_.drawnTiles(); }
    // `image` must be ARGB32_Premultiplied (or RGB32) and the viewport's size.
    void render(QImage& image, const Viewport& viewport, const MapData& data,
                const LayerSet& layers, const MapStyle& style, RenderStats* stats = nullptr);

private:
    struct Ref
    {
        const LoadedSheet* sheet;
        std::uint32_t feature;
    };
    struct PlaceCandidate
    {
        const LoadedSheet* sheet;
        std::uint32_t place;
        int priority;
    };
    struct RoadLabel
    {
        const std::string* name; // in its sheet's string pool
        int priority;
        QPointF centre;
        double angle;
        double length;
    };
    // The lines of one class in screen space, clipped and simplified: runs of points, each
    // drawn as one polyline.
    struct Projected
    {
        struct Run
        {
            std::uint32_t first, count; // into depth, and twice into xy
            const LoadedSheet* sheet;
            std::uint32_t feature;
        };
        std::vector<float> xy;
        std::vector<float> depth; // apparent scale per point (1 in the flat views)
        std::vector<Run> runs;
        void clear()
        {
            xy.clear();
            depth.clear();
            runs.clear();
        }
    };

    using Passes = std::array<std::vector<Ref>, 128>; // what is in view, by feature class
    // What every pass of one frame shares.
    struct Frame
    {
        const Viewport& vp;
        const LayerSet& layers;
        const MapStyle& style;
        double zoom;
        GroundRect clip;
        GeoBox box;
        double unitsToPixels; // sheet units to pixels at the view point
    };
    // What the ground tiles show: they are dropped when any of it changes.
    struct TileContent
    {
        std::uint64_t generation = 0; // of the map data
        const MapStyle* style = nullptr;
        QRgb background = 0, land = 0;
        double metresPerPixel = 0;
        std::array<bool, 256> features{};
        bool operator==(const TileContent& o) const
        {
            return generation == o.generation && style == o.style && background == o.background &&
                   land == o.land && metresPerPixel == o.metresPerPixel && features == o.features;
        }
    };

    static Frame frameOf(const Viewport& vp, const LayerSet& layers, const MapStyle& style);
    void selectFeatures(const Frame& frame, const MapData& data);
    void drawSky(QImage& image, const Frame& frame);
    void drawAreas(QImage& image, const Frame& frame, RenderStats& stats);
    void drawLineNetwork(QImage& image, const Frame& frame, bool labelRoads, RenderStats& stats);
    // The ground of the view from the tiles; false when they cannot show it.
    bool drawGroundFromTiles(QImage& image, const Frame& frame, const MapData& data);
    void collectRoadLabels(const Frame& frame);
    void drawHaze(QImage& image, const Frame& frame);
    void selectPlaces(const Frame& frame, const MapData& data);
    void drawPlaceNames(QPainter& p, const Frame& frame, RenderStats& stats);
    void drawRoadNames(QPainter& p, const Frame& frame, RenderStats& stats);
    void drawPointsOfInterest(QImage& image, const Frame& frame, RenderStats& stats);
    void drawAreaNames(QImage& image, const Frame& frame, RenderStats& stats);

    void projectLines(const std::vector<Ref>& refs, const Viewport& vp, const GroundRect& clip,
                      Projected& out);
    void projectPart(const LoadedSheet& sheet, std::uint32_t feature, const Part& part,
                     const Viewport& vp, const GroundRect& clip, double tolerance, Projected& out);
    // `coversClip` becomes true when the ring holds the whole clip rectangle (and `out` is it).
    bool projectRing(const LoadedSheet& sheet, const Part& part, const Viewport& vp,
                     const GroundRect& clip, double tolerance, QPolygonF& out,
                     bool* coversClip = nullptr);
    void addLines(const Projected& lines, FeatureClass cls, const Frame& frame, bool casing);
    void collectRoadLabels(const Projected& lines, FeatureClass cls, const Frame& frame);
    Projected& projected(FeatureClass cls);
    const QImage& poiIcon(int major, double radius, const MapStyle& style);

    int threads_ = 0;
    bool groundTiles_ = false;
    GroundTiles tiles_;
    TileContent tileContent_;
    std::vector<QRectF> keepClear_;
    LineRasterizer lines_;
    LabelPlacer placer_;
    LabelImages labelImages_;
    std::vector<RoadLabel> roadLabels_;
    Projected projected_[32]; // by line class (class value - 32)
    std::vector<GroundPoint> ground_;
    Passes passes_;
    std::vector<PlaceCandidate> seats_, pois_; // in view, the most important first
    std::map<int, QImage> poiIcons_;
};

} // namespace kelda
