/*
 * Checks the glide that moves the map while the pointer is near an edge of the view. The tool is
 * told the pointer's position and the view's size, then hands steps to a callback from the event
 * loop; the tests collect these while RunFor keeps the loop going.
 */
#include "keldamap/control/RoamTool.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Runs the event loop for `ms`, long enough for a few of the glide's steps.
void RunFor(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

int Sign(double v)
{
    return (v > 0) - (v < 0);
}

} // namespace

TEST(RoamTool, GlidesTowardsTheEdgeThePointerIsNearFasterTheNearerItIs)
{
    std::vector<QPointF> steps;
    kelda::RoamTool roam([&](QPointF delta) { steps.push_back(delta); });
    const QSize view(800, 600);
    const struct
    {
        QPoint at;
        int x, y; // direction of the glide
    } cases[] = {
        {{2, 300}, -1, 0},  {{797, 300}, 1, 0}, {{400, 3}, 0, -1},
        {{400, 598}, 0, 1}, {{1, 599}, -1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x() << "," << c.at.y());
        // The glide of the previous case may still be on, but no events run before the new
        // position is set, so no old step gets in.
        steps.clear();
        roam.pointerAt(c.at, view);
        RunFor(120);
        ASSERT_FALSE(steps.empty());
        EXPECT_EQ(Sign(steps.front().x()), c.x);
        EXPECT_EQ(Sign(steps.front().y()), c.y);
    }

    steps.clear();
    roam.pointerAt({40, 300}, view);
    RunFor(120);
    ASSERT_FALSE(steps.empty());
    const double farther = -steps.front().x();
    steps.clear();
    roam.pointerAt({5, 300}, view);
    RunFor(120);
    ASSERT_FALSE(steps.empty());
    EXPECT_GT(-steps.front().x(), farther);
}

TEST(RoamTool, StopsAwayFromTheEdgesAndWhenStopped)
{
    int steps = 0;
    kelda::RoamTool roam([&](QPointF) { ++steps; });
    const QSize view(800, 600);
    roam.pointerAt({2, 300}, view);
    // The move to the middle comes before any event is processed and cancels the glide before its
    // first step.
    roam.pointerAt({400, 300}, view);
    RunFor(120);
    EXPECT_EQ(steps, 0);

    roam.pointerAt({2, 300}, view);
    roam.stop();
    RunFor(120);
    EXPECT_EQ(steps, 0);
}
