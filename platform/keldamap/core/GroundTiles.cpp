#include "keldamap/core/GroundTiles.h"

#include <algorithm>
#include <cmath>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace kelda {
namespace {

constexpr int kStride = GroundTiles::kTileSize + 2 * GroundTiles::kBorder;
constexpr int kColumn = 64;

// Four neighbouring pixels weighted by the fractions (0..255 of 256) right and down. Most of the
// ground is plain fills, where the four are one colour.
inline std::uint32_t Bilinear(const std::uint32_t* p, std::uint32_t fx, std::uint32_t fy)
{
    const std::uint32_t tl = p[0], tr = p[1], bl = p[kStride], br = p[kStride + 1];
    if (((tl ^ tr) | (tl ^ bl) | (tl ^ br)) == 0)
        return tl;
#ifdef __SSE2__
    // The channels as 16-bit lanes, the two pixels of a row side by side: no product or sum
    // passes 255 * 256.
    const __m128i zero = _mm_setzero_si128();
    const __m128i top =
        _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), zero);
    const __m128i bottom =
        _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + kStride)), zero);
    const __m128i down =
        _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(top, _mm_set1_epi16(short(256 - fy))),
                                     _mm_mullo_epi16(bottom, _mm_set1_epi16(short(fy)))),
                       8);
    const __m128i across = _mm_mullo_epi16(
        down, _mm_unpacklo_epi64(_mm_set1_epi16(short(256 - fx)), _mm_set1_epi16(short(fx))));
    const __m128i sum = _mm_srli_epi16(_mm_add_epi16(across, _mm_srli_si128(across, 8)), 8);
    return std::uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(sum, sum)));
#else
    auto mix = [](std::uint32_t a, std::uint32_t b, std::uint32_t t) {
        const std::uint32_t rb = ((a & 0xFF00FFu) * (256 - t) + (b & 0xFF00FFu) * t) >> 8;
        const std::uint32_t ag = ((a >> 8) & 0xFF00FFu) * (256 - t) + ((b >> 8) & 0xFF00FFu) * t;
        return (rb & 0xFF00FFu) | (ag & 0xFF00FF00u);
    };
    return mix(mix(tl, tr, fx), mix(bl, br, fx), fy);
#endif
}

// Whole steps of `step` from `at` that stay inside [0, kTileSize).
inline double StepsInside(double at, double step)
{
    if (step > 0)
        return (GroundTiles::kTileSize - at) / step - 1e-9;
    if (step < 0)
        return at / -step - 1e-9;
    return 1e9;
}

} // namespace

void GroundTiles::clear()
{
    tiles_.clear();
    bytes_ = 0;
    drawn_ = 0;
}

const QImage& GroundTiles::tile(const Key& key, double metresPerPixel, const DrawFn& draw)
{
    auto it = tiles_.find(key);
    if (it == tiles_.end()) {
        const double span = kTileSize * metresPerPixel;
        Viewport tv;
        tv.setSize(kStride, kStride);
        // Tile pixels run east and south: row r lies north of the equator for negative r.
        tv.setCenter({(double(key.column) + 0.5) * span, -(double(key.row) + 0.5) * span});
        tv.setMetresPerPixel(metresPerPixel);
        QImage image(kStride, kStride, QImage::Format_ARGB32_Premultiplied);
        draw(image, tv);
        ++drawn_;
        bytes_ += std::size_t(image.sizeInBytes());
        it = tiles_.emplace(key, Tile{std::move(image), 0}).first;
    }
    it->second.used = frame_;
    return it->second.image;
}

void GroundTiles::evict()
{
    for (auto it = tiles_.begin(); bytes_ > kMemoryCap && it != tiles_.end();) {
        if (it->second.used == frame_) {
            ++it;
            continue;
        }
        bytes_ -= std::size_t(it->second.image.sizeInBytes());
        it = tiles_.erase(it);
    }
}

bool GroundTiles::paint(QImage& target, const Viewport& vp, const DrawFn& draw)
{
    if (vp.perspective())
        return false;
    const double mpp = vp.metresPerPixel();
    const int width = std::min(vp.width(), target.width());
    const int height = std::min(vp.height(), target.height());
    ++frame_;
    // Screen pixel centres in pixels of the tile grid, x east and y south: a flat view maps
    // them evenly, by one step along a row and one down a column.
    const WorldPoint origin = vp.screenToWorld({0.5, 0.5});
    const WorldPoint right = vp.screenToWorld({1.5, 0.5}), down = vp.screenToWorld({0.5, 1.5});
    const double qx = origin.x / mpp, qy = -origin.y / mpp;
    const double rx = (right.x - origin.x) / mpp, ry = -(right.y - origin.y) / mpp;
    const double dx = (down.x - origin.x) / mpp, dy = -(down.y - origin.y) / mpp;
    const auto stepX = std::int32_t(std::lround(rx * 65536));
    const auto stepY = std::int32_t(std::lround(ry * 65536));
    Key last{0, 0};
    const std::uint32_t* pixels = nullptr;
    // Narrow columns of the screen, so that the tile pixels one row reads are still in the
    // cache for the next.
    for (int left = 0; left < width; left += kColumn) {
        const int end = std::min(width, left + kColumn);
        for (int y = 0; y < height; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(target.scanLine(y));
            for (int x = left; x < end;) {
                // The run of pixels inside one tile, sampled in fixed point.
                const double gx = qx + x * rx + y * dx, gy = qy + x * ry + y * dy;
                const Key key{std::int64_t(std::floor(gx / kTileSize)),
                              std::int64_t(std::floor(gy / kTileSize))};
                const double lx = gx - double(key.column) * kTileSize;
                const double ly = gy - double(key.row) * kTileSize;
                const double inside = std::min(StepsInside(lx, rx), StepsInside(ly, ry));
                const int run = int(std::clamp(std::floor(inside) + 1, 1.0, double(end - x)));
                if (!pixels || !(key == last)) {
                    pixels =
                        reinterpret_cast<const std::uint32_t*>(tile(key, mpp, draw).constBits());
                    last = key;
                }
                // Pixel centres lie half a pixel into the tile's image.
                auto fx = std::int32_t((lx + kBorder - 0.5) * 65536);
                auto fy = std::int32_t((ly + kBorder - 0.5) * 65536);
                for (std::uint32_t *out = row + x, *stop = row + x + run; out != stop;
                     ++out, fx += stepX, fy += stepY) {
                    // Inside the run the samples stay within the tile and its border.
                    *out = Bilinear(pixels + (fy >> 16) * kStride + (fx >> 16),
                                    std::uint32_t(fx >> 8) & 0xFFu, std::uint32_t(fy >> 8) & 0xFFu);
                }
                x += run;
            }
        }
    }
    evict();
    return true;
}

} // namespace kelda
