#pragma once

// Guidance along a route line: from the position where it starts to waypoint 1, then from
// waypoint to waypoint. Prompts give the waypoint's name, its compass direction and distance:
// at the start of each leg, as the distance falls below 5 km steps, 2 km, 1 km, 500 m and
// 200 m, and on arrival. Straying from the leg's straight track by more than the off-route
// distance on three fixes in a row is announced with its side (turn codes 11 left, 12 right).

#include "keldamap/navigation/Guidance.h"
#include "keldamap/navigation/RouteLine.h"

#include <vector>

namespace kelda {

class RouteLineGuidance
{
public:
    static constexpr int kOffTrackFixes = 3;
    static constexpr int kBackOnTrackFixes = 2;

    // Guides along a copy of the line's waypoints.
    void start(const RouteLine& line, double offTrackMetres);
    // The line was edited while guided: follow the new waypoints, towards the same number.
    void lineChanged(const RouteLine& line);
    void stop() { active_ = false; }
    bool active() const { return active_; }
    void setOffTrackDistance(double metres) { offTrackM_ = metres; }

    std::vector<GuidanceEvent> update(const GuidanceFix& fix);

    // 1-based number of the waypoint steered for, 0 before the first fix or when done.
    int target() const { return active_ && started_ ? target_ : 0; }
    double distanceToTargetM() const { return distanceM_; }
    // 0 on track, 11 strayed to the left, 12 to the right.
    int deviation() const { return deviation_; }
    bool finished() const { return finished_; }

private:
    QString nameOf(int number) const;
    QString towards(int number, double lon, double lat) const;
    static double MilestoneAbove(double metres);

    std::vector<Waypoint> points_;
    double offTrackM_ = 100;
    bool active_ = false;
    bool started_ = false;
    bool finished_ = false;
    int target_ = 1;
    double legLon_ = 0, legLat_ = 0; // where the current leg starts
    double milestone_ = 0;           // the last distance step announced
    double distanceM_ = 0;
    int deviation_ = 0;
    int offCount_ = 0;
    int backCount_ = 0;
};

} // namespace kelda
