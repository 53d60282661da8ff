#include "keldamap/core/LineRasterizer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

namespace kelda {
namespace {

inline std::uint32_t Blend(std::uint32_t dst, std::uint32_t src, std::uint32_t alpha)
{
    // dst and src premultiplied; alpha 0..256 scales src.
    const std::uint32_t inv = 256 - ((((src >> 24) * alpha) + 128) >> 8);
    const std::uint32_t srcRB = ((src & 0x00FF00FFu) * alpha >> 8) & 0x00FF00FFu;
    const std::uint32_t srcAG = (((src >> 8) & 0x00FF00FFu) * alpha) & 0xFF00FF00u;
    const std::uint32_t dstRB = ((dst & 0x00FF00FFu) * inv >> 8) & 0x00FF00FFu;
    const std::uint32_t dstAG = (((dst >> 8) & 0x00FF00FFu) * inv) & 0xFF00FF00u;
    return (srcAG + dstAG) | (srcRB + dstRB);
}

inline std::uint32_t Premultiply(std::uint32_t argb)
{
    const std::uint32_t a = argb >> 24;
    if (a == 255)
        return argb;
    const std::uint32_t rb = ((argb & 0x00FF00FFu) * a + 0x00800080u) >> 8 & 0x00FF00FFu;
    const std::uint32_t g = ((argb & 0x0000FF00u) * a + 0x00008000u) >> 8 & 0x0000FF00u;
    return (a << 24) | rb | g;
}

} // namespace

void LineRasterizer::addSegment(float x0, float y0, float r0, float x1, float y1, float r1,
                                std::uint32_t argb, std::uint8_t caps)
{
    if (!(std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1)) ||
        !(r0 > 0.05f || r1 > 0.05f))
        return;
    segments_.push_back({x0, y0, x1, y1, std::max(r0, 0.05f), std::max(r1, 0.05f), argb, caps});
}

void LineRasterizer::addPolyline(const float* xy, int n, const float* radii, float radius,
                                 std::uint32_t argb, const std::vector<float>& dashes)
{
    auto r = [&](int i) { return radii ? radii[i] : radius; };
    if (dashes.size() < 2) {
        // A joint needs a round cap only where the line turns by more than about 12 degrees.
        auto bends = [&](int i) {
            const float ax = xy[2 * i] - xy[2 * i - 2], ay = xy[2 * i + 1] - xy[2 * i - 1];
            const float bx = xy[2 * i + 2] - xy[2 * i], by = xy[2 * i + 3] - xy[2 * i + 1];
            const float dot = ax * bx + ay * by;
            const float la = ax * ax + ay * ay, lb = bx * bx + by * by;
            return dot <= 0 || dot * dot < 0.955f * la * lb;
        };
        bool roundStart = true;
        for (int i = 1; i < n; ++i) {
            const bool roundEnd = i + 1 == n || bends(i);
            std::uint8_t caps = (roundStart ? kRoundStart : 0) | (roundEnd ? kRoundEnd : 0);
            addSegment(xy[2 * i - 2], xy[2 * i - 1], r(i - 1), xy[2 * i], xy[2 * i + 1], r(i), argb,
                       caps);
            roundStart = false; // a bend's cap was drawn by the segment before it
        }
        return;
    }
    // Walk the line, emitting the "on" stretches of the pattern.
    std::size_t dash = 0;
    float left = dashes[0];
    bool on = true;
    for (int i = 1; i < n; ++i) {
        const float ax = xy[2 * i - 2], ay = xy[2 * i - 1];
        const float dx = xy[2 * i] - ax, dy = xy[2 * i + 1] - ay;
        const float length = std::sqrt(dx * dx + dy * dy);
        float at = 0;
        while (at < length) {
            const float step = std::min(left, length - at);
            if (on) {
                const float t0 = at / length, t1 = (at + step) / length;
                const float ra = r(i - 1) + (r(i) - r(i - 1)) * t0;
                const float rb = r(i - 1) + (r(i) - r(i - 1)) * t1;
                addSegment(ax + dx * t0, ay + dy * t0, ra, ax + dx * t1, ay + dy * t1, rb, argb);
            }
            at += step;
            left -= step;
            if (left <= 0) {
                dash = (dash + 1) % dashes.size();
                left = std::max(0.5f, dashes[dash]);
                on = !on;
            }
        }
    }
}

void LineRasterizer::render(QImage& image, int threads, int clipTop, int clipBottom) const
{
    if (segments_.empty() || image.isNull())
        return;
    const int top = std::max(0, clipTop);
    const int bottom = clipBottom < 0 ? image.height() : std::min(clipBottom, image.height());
    if (top >= bottom)
        return;

    // Bands of a few dozen rows keep the pixels being drawn in the cache; each band draws only
    // the segments binned to it, in their original order.
    constexpr int kBandHeight = 32;
    const int bandCount = (bottom - top + kBandHeight - 1) / kBandHeight;
    if (bands_.size() < std::size_t(bandCount))
        bands_.resize(std::size_t(bandCount));
    for (auto& band : bands_)
        band.clear();
    auto& bands = bands_;
    for (std::uint32_t i = 0; i < segments_.size(); ++i) {
        const Segment& s = segments_[i];
        const float reach = std::max(s.r0, s.r1) + 1.5f;
        const int b0 = int(std::floor((std::min(s.y0, s.y1) - reach - float(top)) / kBandHeight));
        const int b1 = int(std::floor((std::max(s.y0, s.y1) + reach - float(top)) / kBandHeight));
        for (int b = std::max(0, b0); b <= std::min(bandCount - 1, b1); ++b)
            bands[std::size_t(b)].push_back(i);
    }

    std::atomic<int> next{0};
    auto work = [&] {
        for (int b = next++; b < bandCount; b = next++) {
            const int y0 = top + b * kBandHeight;
            renderBand(image, bands[std::size_t(b)], y0, std::min(bottom, y0 + kBandHeight));
        }
    };
    threads = std::clamp(threads, 1, 8);
    std::vector<std::thread> pool;
    for (int t = 1; t < threads && t < bandCount; ++t)
        pool.emplace_back(work);
    work();
    for (auto& th : pool)
        th.join();
}

namespace {

// The outline of one capsule, prepared once so that each row costs a few multiplications: the
// rectangle body's four edges as x(y) lines and the two end discs.
struct Capsule
{
    float ax, ay, bx, by, r;
    float edgeY0[4], edgeY1[4], edgeX[4], edgeSlope[4];
    int edges = 0;

    bool roundA, roundB;

    Capsule(float x0, float y0, float x1, float y1, float radius, std::uint8_t caps)
        : ax(x0), ay(y0), bx(x1), by(y1), r(radius)
    {
        const float dx = bx - ax, dy = by - ay;
        const float len = std::sqrt(dx * dx + dy * dy);
        roundA = (caps & LineRasterizer::kRoundStart) || len <= 1e-4f;
        roundB = (caps & LineRasterizer::kRoundEnd) || len <= 1e-4f;
        if (len <= 1e-4f)
            return;
        const float ux = dx / len, uy = dy / len;
        const float nx = -uy * r, ny = ux * r;
        // Flat ends reach half a pixel past their point so that neighbours overlap.
        const float ea = roundA ? 0.0f : 0.5f, eb = roundB ? 0.0f : 0.5f;
        const float sx = ax - ux * ea, sy = ay - uy * ea;
        const float tx = bx + ux * eb, ty = by + uy * eb;
        const float cx[4] = {sx + nx, tx + nx, tx - nx, sx - nx};
        const float cy[4] = {sy + ny, ty + ny, ty - ny, sy - ny};
        for (int i = 0; i < 4; ++i) {
            const int j = (i + 1) & 3;
            if (std::fabs(cy[j] - cy[i]) < 1e-6f)
                continue;
            const int lo = cy[i] < cy[j] ? i : j, hi = lo == i ? j : i;
            edgeY0[edges] = cy[lo];
            edgeY1[edges] = cy[hi];
            edgeSlope[edges] = (cx[hi] - cx[lo]) / (cy[hi] - cy[lo]);
            edgeX[edges] = cx[lo];
            ++edges;
        }
    }

    // The x interval where the row y = py meets the capsule (it is convex: one interval).
    bool span(float py, float& left, float& right) const
    {
        left = 1e30f;
        right = -1e30f;
        for (int e = 0; e < edges; ++e) {
            if (py < edgeY0[e] || py > edgeY1[e])
                continue;
            const float x = edgeX[e] + (py - edgeY0[e]) * edgeSlope[e];
            left = std::min(left, x);
            right = std::max(right, x);
        }
        if (roundA)
            disc(ax, ay, py, left, right);
        if (roundB)
            disc(bx, by, py, left, right);
        return left <= right;
    }

    void disc(float cx, float cy, float py, float& left, float& right) const
    {
        const float h2 = r * r - (py - cy) * (py - cy);
        if (h2 <= 0)
            return;
        const float h = std::sqrt(h2);
        left = std::min(left, cx - h);
        right = std::max(right, cx + h);
    }
};

} // namespace

void LineRasterizer::renderBand(QImage& image, const std::vector<std::uint32_t>& indexes, int top,
                                int bottom) const
{
    const int width = image.width();
    const auto stride = image.bytesPerLine() / 4;
    auto* bits = reinterpret_cast<std::uint32_t*>(image.bits());

    for (std::uint32_t index : indexes) {
        const Segment& s = segments_[index];
        const float outerR = std::max(s.r0, s.r1) + 0.5f;
        const float minY = std::min(s.y0, s.y1) - outerR;
        const float maxY = std::max(s.y0, s.y1) + outerR;
        if (maxY < float(top) || minY >= float(bottom))
            continue;
        if (std::max(s.x0, s.x1) + outerR < 0 || std::min(s.x0, s.x1) - outerR >= float(width))
            continue;

        const Capsule outline(s.x0, s.y0, s.x1, s.y1, outerR, s.caps);
        const std::uint32_t colour = Premultiply(s.argb);
        const bool opaque = (s.argb >> 24) == 255;
        const float dx = s.x1 - s.x0, dy = s.y1 - s.y0;
        const float len2 = dx * dx + dy * dy;
        const float invLen2 = len2 > 1e-6f ? 1.0f / len2 : 0.0f;
        const float dr = s.r1 - s.r0;
        const int y0 = std::max(top, int(std::floor(minY)));
        const int y1 = std::min(bottom - 1, int(std::ceil(maxY)));

        for (int y = y0; y <= y1; ++y) {
            const float py = float(y) + 0.5f;
            float oL, oR;
            if (!outline.span(py, oL, oR))
                continue;
            // Pixel x is sampled at its centre x + 0.5.
            const int x0 = std::max(0, int(std::ceil(oL - 0.5f)));
            const int x1 = std::min(width - 1, int(std::floor(oR - 0.5f)));
            if (x0 > x1)
                continue;
            std::uint32_t* row = bits + std::ptrdiff_t(y) * stride;
            const float qy = py - s.y0;
            // Coverage of pixel x; 1 or more means fully inside. The fringe lies within half a
            // pixel of the radius, where sqrt is well approximated by its tangent at the radius
            // (error below 0.05 of a pixel for radii over 2); thin lines take the exact root.
            auto coverage = [&](int x) {
                const float px = float(x) + 0.5f - s.x0;
                // Beyond a flat end the span already stops the line; measure from the end.
                const float t = std::clamp((px * dx + qy * dy) * invLen2, 0.0f, 1.0f);
                const float ex = px - dx * t, ey = qy - dy * t;
                const float d2 = ex * ex + ey * ey;
                const float r = s.r0 + dr * t;
                if (r < 2.0f)
                    return r + 0.5f - std::sqrt(d2);
                if (d2 <= (r - 0.5f) * (r - 0.5f))
                    return 1.0f;
                return r + 0.5f - (d2 + r * r) / (2.0f * r);
            };
            auto plot = [&](int x, float c) {
                if (c >= 1.0f)
                    row[x] = opaque ? colour : Blend(row[x], colour, 256);
                else if (c > 0)
                    row[x] = Blend(row[x], colour, std::uint32_t(c * 256.0f));
            };
            // The capsule is convex, so along a row coverage rises to a plateau and falls again:
            // only the fringes need the distance, the plateau is a plain fill.
            int left = x0;
            for (; left <= x1; ++left) {
                const float c = coverage(left);
                if (c >= 1.0f)
                    break;
                plot(left, c);
            }
            if (left > x1)
                continue;
            int right = x1;
            for (; right > left; --right) {
                const float c = coverage(right);
                if (c >= 1.0f)
                    break;
                plot(right, c);
            }
            if (opaque)
                std::fill(row + left, row + right + 1, colour);
            else
                for (int x = left; x <= right; ++x)
                    row[x] = Blend(row[x], colour, 256);
        }
    }
}

} // namespace kelda
