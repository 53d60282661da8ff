#pragma once

// Draws many thick antialiased line segments into an image, fast: the road network at street
// zoom is tens of thousands of segments, which QPainter's general stroker cannot draw within a
// frame. Each segment is a thick line whose radius may change along it (perspective), with a
// round or a flat cap at each end: inside a polyline, joints that barely bend get flat caps that
// overlap by a pixel, so the long straight runs of a street grid are not drawn twice at every
// joint.
// Segments are drawn in the order given; the image is cut into horizontal bands drawn on
// separate threads, each band drawing its segments in that order, so the result does not depend
// on the number of threads.

#include <QImage>
#include <cstdint>
#include <vector>

namespace kelda {

class LineRasterizer
{
public:
    enum Cap : std::uint8_t
    {
        kRoundStart = 1,
        kRoundEnd = 2,
    };
    struct Segment
    {
        float x0, y0, x1, y1;
        float r0, r1;       // half widths at both ends, pixels
        std::uint32_t argb; // straight (not premultiplied) colour
        std::uint8_t caps;  // Cap bits; a flat end reaches half a pixel past its point
    };

    void clear() { segments_.clear(); }
    std::size_t size() const { return segments_.size(); }

    void addSegment(float x0, float y0, float r0, float x1, float y1, float r1, std::uint32_t argb,
                    std::uint8_t caps = kRoundStart | kRoundEnd);
    // A polyline of n points with one half width per point (or `radius` for all when radii is
    // null). A dash pattern (on, off lengths in pixels, repeated) cuts it into dashes.
    void addPolyline(const float* xy, int n, const float* radii, float radius, std::uint32_t argb,
                     const std::vector<float>& dashes = {});

    // Draws into an ARGB32_Premultiplied or RGB32 image; `clipTop` and `clipBottom` bound the rows.
    void render(QImage& image, int threads, int clipTop = 0, int clipBottom = -1) const;

private:
    void renderBand(QImage& image, const std::vector<std::uint32_t>& indexes, int top,
                    int bottom) const;

    std::vector<Segment> segments_;
    mutable std::vector<std::vector<std::uint32_t>> bands_; // kept to reuse their memory
};

} // namespace kelda
