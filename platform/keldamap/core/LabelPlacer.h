#pragma once

// Keeps labels apart: each placed label occupies an oriented rectangle on the screen, and a new
// one is placed only where it overlaps none of them.

#include <QPointF>
#include <QRectF>
#include <vector>

namespace kelda {

struct OrientedRect
{
    QPointF centre;
    double halfWidth = 0;
    double halfHeight = 0;
    double angle = 0; // radians, counter-clockwise on screen from the x axis

    static OrientedRect FromRect(const QRectF& r)
    {
        return {r.center(), r.width() / 2, r.height() / 2, 0};
    }
};

class LabelPlacer
{
public:
    void reset(int width, int height);
    // Occupies `r` and returns true when it is free and on the screen.
    bool place(const OrientedRect& r);
    // Occupies `r` whether it is free or not, on the screen or not.
    void occupy(const OrientedRect& r);
    bool isFree(const OrientedRect& r) const;
    int count() const { return int(boxes_.size()); }

private:
    struct Box
    {
        OrientedRect r;
        QRectF bounds;
    };
    static QRectF BoundsOf(const OrientedRect& r);
    static bool Overlap(const OrientedRect& a, const OrientedRect& b);
    template <class Fn> void forCells(const QRectF& bounds, Fn&& fn) const;

    static constexpr int kCell = 64;
    int width_ = 0, height_ = 0, cols_ = 0, rows_ = 0;
    std::vector<Box> boxes_;
    std::vector<std::vector<int>> cells_;
};

} // namespace kelda
