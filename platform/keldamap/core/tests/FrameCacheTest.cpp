#include "keldamap/core/FrameCache.h"

#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

using namespace kelda;

namespace {

constexpr int kCell = 8; // pixels of the test pattern's squares

// A map that is a pattern of the world: each pixel's colour follows from the world point at its
// centre, so any part drawn anywhere matches the whole drawn at once.
QRgb PatternAt(const WorldPoint& w, double mpp)
{
    const long cx = long(std::floor(w.x / mpp / kCell));
    const long cy = long(std::floor(w.y / mpp / kCell));
    return qRgb(int((cx * 37) & 0xFF), int((cy * 91) & 0xFF), int(((cx ^ cy) * 53) & 0xFF));
}

void DrawPattern(QImage& image, const Viewport& vp)
{
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = PatternAt(vp.screenToWorld({x + 0.5, y + 0.5}), vp.metresPerPixel());
    }
}

Viewport View(double rotation = 0)
{
    Viewport vp;
    vp.setSize(320, 200);
    vp.setMetresPerPixel(1);
    vp.setCenter({0, 0}); // pixel centres fall half-way between pattern edges
    vp.setRotation(rotation);
    return vp;
}

QImage Painted(const FrameCache& frames, const Viewport& vp)
{
    QImage out(vp.width(), vp.height(), QImage::Format_ARGB32_Premultiplied);
    QPainter p(&out);
    frames.paint(p, vp, Qt::black);
    return out;
}

QImage Drawn(const Viewport& vp)
{
    QImage out(vp.width(), vp.height(), QImage::Format_ARGB32_Premultiplied);
    DrawPattern(out, vp);
    return out;
}

struct Counting
{
    int draws = 0;
    FrameCache::DrawFn fn()
    {
        return [this](QImage& image, const Viewport& vp, QPoint) {
            ++draws;
            DrawPattern(image, vp);
        };
    }
};

// Checks the painted pattern inside its squares (away from their edges, where a transformed
// frame is exact) below row `top`, for a frame drawn at 1 m per pixel; returns how many pixels
// it checked.
int MatchingCells(const QImage& shown, const Viewport& vp, int top)
{
    int checked = 0;
    for (int y = top + 1; y < vp.height(); y += 9)
        for (int x = 1; x < vp.width(); x += 9) {
            const WorldPoint w = vp.screenToWorld({x + 0.5, y + 0.5});
            const double fx = std::fmod(std::fabs(w.x) / kCell, 1.0);
            const double fy = std::fmod(std::fabs(w.y) / kCell, 1.0);
            if (fx < 0.25 || fx > 0.75 || fy < 0.25 || fy > 0.75)
                continue;
            EXPECT_EQ(shown.pixel(x, y), PatternAt(w, 1)) << x << "," << y;
            ++checked;
        }
    return checked;
}

} // namespace

TEST(FrameCache, DragShowsWhatAFullDrawShowsWhileDrawingLittle)
{
    // Steps of a drag: a straight stretch of small ones, then turns, one past the margin and
    // one past the whole frame; in a turned view too (a heading-up drag).
    std::vector<QPoint> steps(20, QPoint(6, 4));
    steps.insert(steps.end(), {{-30, 20}, {200, 0}, {0, -150}, {-9, 9}, {1000, 0}, {-3, -2}});
    for (double rotation : {0.0, 30.0}) {
        SCOPED_TRACE(rotation);
        Viewport vp = View(rotation);
        FrameCache frames;
        Counting counting;
        const FrameCache::DrawFn draw = counting.fn();
        EXPECT_EQ(frames.update(vp, true, draw), FrameCache::Update::Drawn); // nothing to move
        int stepsThatDrew = 0;
        for (std::size_t i = 0; i < steps.size(); ++i) {
            const QPoint s = steps[i];
            const int before = counting.draws;
            vp.panBy(-s.x(), -s.y()); // as a drag by s moves the map
            ASSERT_EQ(frames.update(vp, true, draw), FrameCache::Update::Shifted);
            EXPECT_EQ(Painted(frames, vp), Drawn(vp)) << i;
            EXPECT_EQ(frames.screen().convertToFormat(QImage::Format_ARGB32_Premultiplied),
                      Drawn(vp))
                << i;
            if (i < 20)
                stepsThatDrew += counting.draws > before;
        }
        // The straight stretch stays inside what was drawn ahead of it at its first step.
        EXPECT_EQ(stepsThatDrew, 1);
    }
}

TEST(FrameCache, OtherChangesShowTheFrameTransformedOrDrawAgain)
{
    Counting counting;
    const FrameCache::DrawFn draw = counting.fn();
    Viewport vp = View();
    FrameCache frames;
    frames.update(vp, false, draw);

    // A wheel zoom while moving: the frame scaled around the pointer, nothing drawn.
    Viewport zoomed = vp;
    zoomed.zoomAt(2, {100, 60});
    EXPECT_EQ(frames.update(zoomed, true, draw), FrameCache::Update::Transformed);
    EXPECT_EQ(counting.draws, 1);
    EXPECT_GT(MatchingCells(Painted(frames, zoomed), zoomed, 0), 20);

    // The same in bird's-eye, on the ground below the far edge.
    Viewport bird = View();
    bird.setPerspective(true);
    bird.setOffset(0, 50);
    frames.update(bird, false, draw);
    Viewport closer = bird;
    closer.zoomAt(1.5, {160, 150});
    EXPECT_EQ(frames.update(closer, true, draw), FrameCache::Update::Transformed);
    EXPECT_GT(MatchingCells(Painted(frames, closer), closer, int(closer.farEdgeY()) + 20), 10);
    frames.update(vp, false, draw);

    // At rest, a change of scale, or a move that is no shift, draws in full.
    EXPECT_EQ(frames.update(zoomed, false, draw), FrameCache::Update::Drawn);
    EXPECT_EQ(Painted(frames, zoomed), Drawn(zoomed));
    Viewport half = zoomed;
    half.panBy(0.5, 0);
    EXPECT_EQ(frames.update(half, true, draw), FrameCache::Update::Transformed);
    Viewport resized = zoomed;
    resized.setSize(300, 200);
    EXPECT_EQ(frames.update(resized, true, draw), FrameCache::Update::Drawn);
    Viewport tilted = resized;
    tilted.setPerspective(true);
    EXPECT_EQ(frames.update(tilted, true, draw), FrameCache::Update::Drawn);
}
