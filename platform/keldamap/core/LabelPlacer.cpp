/*
 * Keeps labels from covering one another by recording the rectangles already taken and testing new
 * ones against them. reset() sizes and empties the grid, so it comes before a round of placing.
 * place() records a rectangle only if isFree() accepts it, while occupy() records it unasked. The
 * cells hold indices into boxes_, so a test looks only at rectangles from nearby cells.
 */
#include "keldamap/core/LabelPlacer.h"

#include <algorithm>
#include <cmath>

namespace kelda {

void LabelPlacer::reset(int width, int height)
{
    width_ = width;
    height_ = height;
    // Rounded up so that a partly filled last cell counts, with at least one cell even for an
    // empty screen.
    cols_ = std::max(1, (width + kCell - 1) / kCell);
    rows_ = std::max(1, (height + kCell - 1) / kCell);
    boxes_.clear();
    cells_.assign(std::size_t(cols_) * std::size_t(rows_), {});
}

QRectF LabelPlacer::BoundsOf(const OrientedRect& r)
{
    const double c = std::fabs(std::cos(r.angle)), s = std::fabs(std::sin(r.angle));
    // Half extents of 20 and 5 turned by a quarter become 5 and 20.
    const double hw = r.halfWidth * c + r.halfHeight * s;
    const double hh = r.halfWidth * s + r.halfHeight * c;
    return {r.centre.x() - hw, r.centre.y() - hh, 2 * hw, 2 * hh};
}

bool LabelPlacer::Overlap(const OrientedRect& a, const OrientedRect& b)
{
    // Separating axis test over the two rectangles' four edge directions.
    const OrientedRect* rects[2] = {&a, &b};
    const QPointF d = b.centre - a.centre;
    for (const OrientedRect* r : rects) {
        for (int k = 0; k < 2; ++k) {
            const double ang = r->angle + k * 1.5707963267948966;
            const double ax = std::cos(ang), ay = std::sin(ang);
            auto extent = [&](const OrientedRect& o) {
                const double c = std::fabs(std::cos(o.angle) * ax + std::sin(o.angle) * ay);
                const double s = std::fabs(-std::sin(o.angle) * ax + std::cos(o.angle) * ay);
                return o.halfWidth * c + o.halfHeight * s;
            };
            // The centres lie further apart along this axis than both rectangles reach, so a gap
            // separates them and no other axis matters. Merely touching counts as overlap here.
            if (std::fabs(d.x() * ax + d.y() * ay) > extent(a) + extent(b))
                return false;
        }
    }
    return true;
}

template <class Fn> void LabelPlacer::forCells(const QRectF& b, Fn&& fn) const
{
    // Parts beyond the screen fall into the edge cells. Clamping keeps the order of coordinates,
    // so two overlapping boxes still share a cell.
    const int c0 = std::clamp(int(std::floor(b.left() / kCell)), 0, cols_ - 1);
    const int c1 = std::clamp(int(std::floor(b.right() / kCell)), 0, cols_ - 1);
    const int r0 = std::clamp(int(std::floor(b.top() / kCell)), 0, rows_ - 1);
    const int r1 = std::clamp(int(std::floor(b.bottom() / kCell)), 0, rows_ - 1);
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c)
            fn(std::size_t(r) * std::size_t(cols_) + std::size_t(c));
}

bool LabelPlacer::isFree(const OrientedRect& r) const
{
    const QRectF bounds = BoundsOf(r);
    // A label that would be cut off by the screen's edge counts as not free.
    if (bounds.left() < 0 || bounds.top() < 0 || bounds.right() > width_ ||
        bounds.bottom() > height_)
        return false;
    bool free = true;
    forCells(bounds, [&](std::size_t cell) {
        // forCells() cannot be stopped early, so the remaining cells are passed over once a clash
        // is found.
        if (!free)
            return;
        for (int i : cells_[cell]) {
            const Box& other = boxes_[std::size_t(i)];
            // Level rectangles overlap exactly when their bounds do.
            if (other.bounds.intersects(bounds) &&
                ((other.r.angle == 0 && r.angle == 0) || Overlap(other.r, r))) {
                free = false;
                return;
            }
        }
    });
    return free;
}

bool LabelPlacer::place(const OrientedRect& r)
{
    if (!isFree(r))
        return false;
    occupy(r);
    return true;
}

void LabelPlacer::occupy(const OrientedRect& r)
{
    const QRectF bounds = BoundsOf(r);
    // Only rectangles wholly off the screen are dropped. One that is partly visible is recorded,
    // although isFree() would refuse it.
    if (bounds.right() < 0 || bounds.bottom() < 0 || bounds.left() > width_ ||
        bounds.top() > height_)
        return;
    const int index = int(boxes_.size());
    boxes_.push_back({r, bounds});
    forCells(bounds, [&](std::size_t cell) { cells_[cell].push_back(index); });
}

} // namespace kelda
