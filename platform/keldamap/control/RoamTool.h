#pragma once

// The roaming mouse tool's glide: with the pointer near an edge of the view, the map moves
// towards that edge, faster the nearer the pointer is, a step every 30 ms.

#include <QPoint>
#include <QPointF>
#include <QSize>
#include <QTimer>
#include <functional>

namespace kelda {

class RoamTool
{
public:
    // One step of the glide, in pixels to pan by.
    using StepFunction = std::function<void(QPointF delta)>;

    explicit RoamTool(StepFunction step);

    // The pointer moved to `pos` in a view of `size`: glides, or stops away from the edges.
    void pointerAt(QPoint pos, QSize size);
    void stop() { timer_.stop(); }

private:
    StepFunction step_;
    QPointF velocity_;
    QTimer timer_;
};

} // namespace kelda
