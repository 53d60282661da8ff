/*
 * Keeps one oversized picture of the map and decides for each new view whether to slide a window
 * over it, show it warped or draw it anew. update() makes that choice and leaves viewport_,
 * origin_, drawn_ and current_ describing the pixels in frame_, which paint() and screen() then
 * only read. drawn_ is in frame pixels, and subtracting origin_ turns those into screen pixels.
 * Once a warped view has cleared current_, moving views are not shifted again until a full draw
 * sets it.
 */
#include "keldamap/core/FrameCache.h"

#include <QColor>
#include <QPainter>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace kelda {
namespace {

// Pans in whole pixels reach the frame with rounding noise far below this.
constexpr double kShiftTolerance = 1e-3;
constexpr int kBytesPerPixel = 4;

} // namespace

FrameCache::Update FrameCache::update(const Viewport& vp, bool moving, const DrawFn& draw)
{
    QPoint shift;
    if (moving && current_ && wholePixelShift(vp, shift)) {
        viewport_ = vp;
        // When the map moves 30 pixels right on the screen, the window moves 30 left over the
        // frame: origin_.x goes from 256 to 226.
        origin_ -= shift;
        if (!frame_.rect().contains(window())) {
            // The window has run off the frame, so the pixels are moved to bring it back to the
            // middle. With origin_.x at -4, delta.x is 260 and the window starts at 256 again.
            // drawn_ moves along and loses what falls off the frame.
            const QPoint delta = QPoint(kMargin, kMargin) - origin_;
            moveContent(delta);
            drawn_ = drawn_.translated(delta) & frame_.rect();
            origin_ += delta;
        }
        if (!drawn_.contains(window())) {
            // Draw ahead of the window on the sides it crossed, in up to four bands around
            // what is kept.
            const QRect w = window();
            QRect target = w;
            // With drawn_ at x 256 to 1055 and a window 800 wide now starting at 226, the target
            // runs from 226 - 192 = 34 to 1055. The next 192 pixels of that drag then find the map
            // already drawn.
            if (!drawn_.isEmpty())
                target.setCoords(w.left() < drawn_.left() ? w.left() - kAhead : drawn_.left(),
                                 w.top() < drawn_.top() ? w.top() - kAhead : drawn_.top(),
                                 w.right() > drawn_.right() ? w.right() + kAhead : drawn_.right(),
                                 w.bottom() > drawn_.bottom() ? w.bottom() + kAhead
                                                              : drawn_.bottom());
            target &= frame_.rect();
            // The target covers all of drawn_, so kept is empty only when drawn_ is.
            const QRect kept = drawn_ & target;
            if (kept.isEmpty()) {
                drawPart(target, draw);
            } else {
                // The top and bottom bands take the full width and the side bands only the height
                // of kept, so no pixel is drawn twice. QRect's right() and bottom() are the last
                // pixels inside, hence the + 1. In a purely sideways drag as above, the left band
                // is 256 - 34 = 222 wide and the other three are empty.
                drawPart(
                    QRect(target.left(), target.top(), target.width(), kept.top() - target.top()),
                    draw);
                drawPart(QRect(target.left(), kept.bottom() + 1, target.width(),
                               target.bottom() - kept.bottom()),
                         draw);
                drawPart(
                    QRect(target.left(), kept.top(), kept.left() - target.left(), kept.height()),
                    draw);
                drawPart(QRect(kept.right() + 1, kept.top(), target.right() - kept.right(),
                               kept.height()),
                         draw);
            }
            drawn_ = target;
        }
        return Update::Shifted;
    }
    QTransform toView;
    if (moving && transformTo(vp, toView)) {
        // viewport_ keeps the view the pixels were drawn for, because paint() maps from that view
        // to the one being shown.
        current_ = false;
        return Update::Transformed;
    }
    const QSize size(vp.width() + 2 * kMargin, vp.height() + 2 * kMargin);
    // Opaque, so that showing it is a plain copy.
    if (frame_.size() != size)
        frame_ = QImage(size, QImage::Format_RGB32);
    // window() reads viewport_ and origin_, so both are set before drawn_ is taken from it. The
    // margin stays undrawn until a shift needs it.
    viewport_ = vp;
    origin_ = QPoint(kMargin, kMargin);
    drawn_ = window();
    QImage screen = part(drawn_);
    draw(screen, vp, QPoint());
    current_ = true;
    return Update::Drawn;
}

// The image owns no pixels and steps by the frame's full row length, so it must not outlive
// frame_'s buffer. rect is not clipped here and has to lie inside the frame.
QImage FrameCache::part(const QRect& rect)
{
    uchar* bits = frame_.bits() + rect.y() * frame_.bytesPerLine() + rect.x() * kBytesPerPixel;
    return QImage(bits, rect.width(), rect.height(), frame_.bytesPerLine(), frame_.format());
}

void FrameCache::drawPart(const QRect& rect, const DrawFn& draw)
{
    if (rect.isEmpty())
        return;
    QImage image = part(rect);
    // A band at frame x 34 with origin_.x at 226 lies at screen x -192.
    const QRect onScreen = rect.translated(-origin_);
    draw(image, PartOf(viewport_, onScreen), onScreen.topLeft());
}

// Pixels uncovered by the move keep their old content. They lie outside drawn_, so update() draws
// over them before the window shows them. A move by the whole frame or more leaves nothing worth
// keeping.
void FrameCache::moveContent(const QPoint& delta)
{
    const int w = frame_.width(), h = frame_.height();
    const int dx = delta.x(), dy = delta.y();
    if (std::abs(dx) >= w || std::abs(dy) >= h)
        return;
    // Rows move in the order that reads each before it is overwritten.
    const std::size_t bytes = std::size_t(w - std::abs(dx)) * kBytesPerPixel;
    for (int i = 0; i < h - std::abs(dy); ++i) {
        const int y = dy > 0 ? h - 1 - i : i;
        uchar* to = frame_.scanLine(y);
        const uchar* from = frame_.constScanLine(y - dy);
        // With dy at 0 source and target overlap within the row, which memmove allows and memcpy
        // does not. For dx = 5 column 0 goes to column 5; for dx = -5 column 5 goes to column 0.
        std::memmove(to + std::max(dx, 0) * kBytesPerPixel,
                     from + std::max(-dx, 0) * kBytesPerPixel, bytes);
    }
}

QImage FrameCache::screen() const
{
    const QRect w = window() & frame_.rect();
    const uchar* bits = frame_.constBits() + w.y() * frame_.bytesPerLine() + w.x() * kBytesPerPixel;
    return QImage(bits, w.width(), w.height(), frame_.bytesPerLine(), frame_.format());
}

bool FrameCache::wholePixelShift(const Viewport& vp, QPoint& shift) const
{
    const Viewport& old = viewport_;
    if (frame_.isNull() || vp.perspective() || old.perspective() || vp.width() != old.width() ||
        vp.height() != old.height() || vp.metresPerPixel() != old.metresPerPixel() ||
        vp.rotation() != old.rotation() || vp.viewPoint().x != old.viewPoint().x ||
        vp.viewPoint().y != old.viewPoint().y)
        return false;
    const ScreenPoint was = old.viewPoint();
    // The old centre is followed into the new view; how far it moved on the screen is the shift.
    const ScreenPoint now = vp.worldToScreen(old.center());
    const double dx = now.x - was.x, dy = now.y - was.y;
    // 30.0004 passes as 30, but 30.4 is refused, since moving by part of a pixel would need
    // resampling.
    if (std::fabs(dx - std::round(dx)) > kShiftTolerance ||
        std::fabs(dy - std::round(dy)) > kShiftTolerance)
        return false;
    shift = QPoint(int(std::lround(dx)), int(std::lround(dy)));
    return true;
}

bool FrameCache::transformTo(const Viewport& vp, QTransform& out) const
{
    const Viewport& old = viewport_;
    if (frame_.isNull() || vp.perspective() != old.perspective() || vp.width() != old.width() ||
        vp.height() != old.height())
        return false;
    // Four screen points on the ground, where they lie in the new view. In perspective they
    // stay below the far edge.
    const double w = old.width(), h = old.height();
    // A far edge at y 120 puts the upper two points at 122; one above the screen leaves them at 0.
    const double top = old.perspective() ? std::max(0.0, old.farEdgeY() + 2) : 0.0;
    const QPointF corners[4] = {{0, top}, {w, top}, {w, h}, {0, h}};
    QPolygonF from, to;
    for (const QPointF& c : corners) {
        const ScreenPoint s = vp.worldToScreen(old.screenToWorld({c.x(), c.y()}));
        if (!std::isfinite(s.x) || !std::isfinite(s.y))
            return false;
        from << c;
        to << QPointF(s.x, s.y);
    }
    return QTransform::quadToQuad(from, to, out);
}

void FrameCache::paint(QPainter& p, const Viewport& vp, const QColor& fill) const
{
    const QRectF screenRect(0, 0, vp.width(), vp.height());
    QTransform t;
    // A frame that cannot be mapped to vp is copied one to one like a current one, so it shows its
    // old view unchanged.
    if (current_ || !transformTo(vp, t)) {
        p.drawImage(QPointF(0, 0), frame_, QRectF(window()));
        return;
    }
    p.save();
    const QRectF drawn = QRectF(drawn_.translated(-origin_));
    if (vp.perspective()) {
        // The sky does not move; the ground is mapped below the far edges.
        const double oldFar = std::max(0.0, viewport_.farEdgeY());
        const double newFar = std::max(0.0, vp.farEdgeY());
        p.drawImage(QRectF(0, 0, screenRect.width(), oldFar), frame_,
                    QRectF(origin_.x(), origin_.y(), screenRect.width(), oldFar));
        const QRectF ground(0, newFar, screenRect.width(), screenRect.height() - newFar);
        p.fillRect(ground, fill);
        // The clip is set before the transform so that it stays in screen pixels and keeps the
        // mapped ground off the sky.
        p.setClipRect(ground);
        p.setTransform(t, true);
        const QRectF source(0, oldFar, screenRect.width(), screenRect.height() - oldFar);
        p.drawImage(source, frame_, source.translated(origin_));
    } else {
        p.fillRect(screenRect, fill);
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        p.setTransform(t, true);
        // The drawn part can reach past the old screen, so zooming out also shows the bands drawn
        // in the margin.
        p.drawImage(drawn, frame_, QRectF(drawn_));
    }
    p.restore();
}

Viewport FrameCache::PartOf(const Viewport& vp, const QRect& rect)
{
    Viewport part = vp;
    part.setOffset(0, 0);
    part.setSize(rect.width(), rect.height());
    // The view point is read from part after its offset and size are set, and the world point
    // under that pixel in vp becomes the centre.
    const ScreenPoint middle{rect.x() + part.viewPoint().x, rect.y() + part.viewPoint().y};
    part.setCenter(vp.screenToWorld(middle));
    return part;
}

} // namespace kelda
