#pragma once

// The ground layer (areas and the line network) drawn into north-up tiles at the view's scale
// and shown through the view's turn, so that a turned view following a moving vehicle costs one
// resampling of the screen rather than a full draw. Line widths are those of the full draw: the
// tiles are shown at the scale they were drawn at.
//
// Only flat views: in the bird's-eye view the ground is foreshortened, so lines across the view
// would show thinner than the full draw draws them.

#include "keldamap/core/Viewport.h"

#include <QImage>
#include <cstdint>
#include <functional>
#include <unordered_map>

namespace kelda {

class GroundTiles
{
public:
    // Tile edge in pixels, and the border each tile carries for smooth sampling at its edges.
    static constexpr int kTileSize = 256;
    static constexpr int kBorder = 1;
    // Tiles unused by the last frame go beyond this many bytes.
    static constexpr std::size_t kMemoryCap = std::size_t(96) << 20;

    // Draws the ground of a flat north-up `viewport` into an image of its size.
    using DrawFn = std::function<void(QImage& image, const Viewport& viewport)>;

    // Forgets every tile (the map, its look or the scale changed).
    void clear();
    // Paints the ground of the flat `viewport` into `target` (opaque, the viewport's size),
    // drawing the tiles it lacks. False, with nothing painted, for a bird's-eye view.
    bool paint(QImage& target, const Viewport& viewport, const DrawFn& draw);

    // Tiles drawn since the last clear().
    int drawnTiles() const { return drawn_; }

private:
    struct Key
    {
        std::int64_t column, row;
        bool operator==(const Key& o) const { return column == o.column && row == o.row; }
    };
    struct KeyHash
    {
        std::size_t operator()(const Key& k) const
        {
            return std::hash<std::int64_t>()(k.column * 73856093 ^ k.row * 19349663);
        }
    };
    struct Tile
    {
        QImage image;
        std::uint64_t used = 0; // the frame that last showed it
    };

    const QImage& tile(const Key& key, double metresPerPixel, const DrawFn& draw);
    void evict();

    std::unordered_map<Key, Tile, KeyHash> tiles_;
    std::size_t bytes_ = 0;
    std::uint64_t frame_ = 0;
    int drawn_ = 0;
};

} // namespace kelda
