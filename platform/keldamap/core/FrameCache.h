#pragma once

// The map frame last drawn and the view it shows, so that a moving view is shown from it at
// once. The frame reaches a margin beyond the screen: a drag moves the screen's window over
// it, and the map beyond is drawn in bands well ahead of the window, so that most drag frames
// draw nothing. A zoom or any other change of the view shows the frame transformed until the
// full redraw.

#include "keldamap/core/Viewport.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QTransform>
#include <functional>
#include <vector>

class QColor;
class QPainter;

namespace kelda {

class FrameCache
{
public:
    // Pixels of the frame beyond each edge of the screen, and how far ahead of the window a
    // drag has the map drawn.
    static constexpr int kMargin = 256;
    static constexpr int kAhead = 192;

    // Draws the map of a viewport into an image of its size; `origin` is where the image lies
    // on the screen (negative or beyond the screen for a band outside it).
    using DrawFn = std::function<void(QImage& image, const Viewport& viewport, QPoint origin)>;
    enum class Update
    {
        Drawn,      // drawn in full
        Shifted,    // moved, the map beyond drawn where the window needed it
        Transformed // shown transformed until the next full draw
    };
    // Brings the frame to `viewport`. While the view is `moving` it is shifted or shown
    // transformed where it can be; otherwise, or where it cannot, it is drawn in full.
    Update update(const Viewport& viewport, bool moving, const DrawFn& draw);

    // Paints the screen as `viewport` sees the frame, `fill` where it shows nothing.
    void paint(QPainter& p, const Viewport& viewport, const QColor& fill) const;
    // The screen's part of the frame, valid until the next update.
    QImage screen() const;
    const Viewport& viewport() const { return viewport_; }

    // The shift in whole pixels that takes the frame to `viewport`, when the two views differ
    // by that only (flat views of the same size, scale, turn and view point).
    bool wholePixelShift(const Viewport& viewport, QPoint& shift) const;
    // The transform taking screen pixels of the frame's view to the screen of `viewport`;
    // false when the ground cannot be mapped (size or perspective changed).
    bool transformTo(const Viewport& viewport, QTransform& out) const;

    // The view of `rect` of the flat `viewport`'s screen (it may lie beyond the screen): drawn
    // into an image of the rect's size, it is that part of the full picture.
    static Viewport PartOf(const Viewport& viewport, const QRect& rect);

private:
    // Where the screen lies in the frame.
    QRect window() const { return {origin_, QSize(viewport_.width(), viewport_.height())}; }
    // An image over `rect` of the frame, sharing its pixels.
    QImage part(const QRect& rect);
    void drawPart(const QRect& rect, const DrawFn& draw);
    // Moves the frame's pixels by `delta`.
    void moveContent(const QPoint& delta);

    QImage frame_;
    Viewport viewport_;
    QPoint origin_;
    QRect drawn_;          // the part of the frame that holds the map of viewport_
    bool current_ = false; // the frame shows the last viewport given to update()
};

} // namespace kelda
