/*
 * Turns the pointer's distance from the view's edges into a velocity and hands it to the caller's
 * step function on a timer. The timer runs only while there is something to move.
 */
#include "keldamap/control/RoamTool.h"

namespace kelda {
namespace {

// The edge zone and the fastest glide, in pixels and pixels per step.
constexpr int kRoamEdge = 48;
constexpr double kRoamSpeed = 18;
constexpr int kRoamStepMs = 30;

} // namespace

RoamTool::RoamTool(StepFunction step) : step_(std::move(step))
{
    timer_.setInterval(kRoamStepMs);
    // timer_ is a member, so this connection, which captures this, ends with the object.
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        if (velocity_.isNull())
            timer_.stop();
        else
            step_(velocity_);
    });
}

void RoamTool::pointerAt(QPoint pos, QSize size)
{
    // Rises evenly from 0 at 48 pixels to 18 at the edge: 24 pixels away gives 9. Opposite edges
    // are subtracted, so right and down are positive.
    auto push = [](int distance) {
        return distance < kRoamEdge ? kRoamSpeed * (kRoamEdge - distance) / kRoamEdge : 0.0;
    };
    velocity_ = QPointF(push(size.width() - pos.x()) - push(pos.x()),
                        push(size.height() - pos.y()) - push(pos.y()));
    // A running timer is left alone: starting it again would restart its interval, and steady
    // pointer moves could hold off the step.
    if (velocity_.isNull())
        timer_.stop();
    else if (!timer_.isActive())
        timer_.start();
}

} // namespace kelda
