/*
 * Turns a stream of position fixes into spoken prompts and arrival events along a list of
 * waypoints. start() copies the line and resets all progress; the first usable fix then sets the
 * beginning of the first leg and picks the waypoint to steer for. Each later fix is tested for
 * arrival, then for straying from or returning to the track, then for a distance step. The first
 * of these that speaks ends the update, so a fix yields at most one prompt.
 */
#include "keldamap/navigation/RouteLineGuidance.h"

#include "keldamap/navigation/PromptText.h"
#include "keldamap/navigation/RoadNetwork.h"
#include "sheet/GeoMath.h"

#include <algorithm>
#include <cmath>

namespace kelda {
namespace {

constexpr double kArrivalMinM = 30;
constexpr double kArrivalMaxM = 80;
constexpr double kArrivalSeconds = 3;
// A leg that starts just above a distance step does not announce that step at once.
constexpr double kMilestoneSlack = 0.9;

} // namespace

void RouteLineGuidance::start(const RouteLine& line, double offTrackMetres)
{
    *this = RouteLineGuidance();
    // Set after the reset above, which would put the default distance back.
    offTrackM_ = offTrackMetres;
    points_ = line.points();
    active_ = !points_.empty();
}

void RouteLineGuidance::lineChanged(const RouteLine& line)
{
    if (!active_)
        return;
    points_ = line.points();
    if (points_.empty()) {
        active_ = false;
        return;
    }
    // Keeps the target on an existing waypoint: when steering for 5 and only 3 are left, it
    // becomes 3.
    target_ = std::clamp(target_, 1, static_cast<int>(points_.size()));
    milestone_ = 0;
}

QString RouteLineGuidance::nameOf(int number) const
{
    const QString& name = points_[std::size_t(number - 1)].name;
    return name.isEmpty() ? QString::fromUtf8("航路点%1").arg(number) : name;
}

QString RouteLineGuidance::towards(int number, double lon, double lat) const
{
    const Waypoint& w = points_[std::size_t(number - 1)];
    return QString::fromUtf8("前往") + nameOf(number) + QString::fromUtf8("，方位") +
           CompassWords(BearingDegrees(lon, lat, w.lon, w.lat)) + QString::fromUtf8("，距离") +
           DistanceWords(DistanceMetres(lon, lat, w.lon, w.lat));
}

// The step is strictly above the distance: 150 gives 200, 200 gives 500, 5000 gives 10000 and
// 12300 gives 15000.
double RouteLineGuidance::MilestoneAbove(double metres)
{
    for (double step : {200.0, 500.0, 1000.0, 2000.0, 5000.0})
        if (metres < step)
            return step;
    return (std::floor(metres / 5000) + 1) * 5000;
}

std::vector<GuidanceEvent> RouteLineGuidance::update(const GuidanceFix& fix)
{
    std::vector<GuidanceEvent> events;
    if (!active_ || finished_ || !std::isfinite(fix.lon) || !std::isfinite(fix.lat))
        return events;
    const int count = static_cast<int>(points_.size());
    auto distanceTo = [&](int number) {
        const Waypoint& w = points_[std::size_t(number - 1)];
        return DistanceMetres(fix.lon, fix.lat, w.lon, w.lat);
    };
    // The arrival radius is the way covered in three seconds, within limits: 36 km/h gives 30 m,
    // 72 km/h gives 60 m, and 120 km/h would give 100 m but is held at 80 m.
    const double arrival =
        std::clamp(fix.speedKmh / 3.6 * kArrivalSeconds, kArrivalMinM, kArrivalMaxM);
    auto finish = [&](int number) {
        finished_ = true;
        events.push_back(
            {GuidanceEvent::Prompt,
             QString::fromUtf8("已到达") + nameOf(number) + QString::fromUtf8("，航线导航结束"), 1,
             -1});
        events.push_back({GuidanceEvent::Arrived, {}, 1, -1});
    };

    if (!started_) {
        started_ = true;
        legLon_ = fix.lon;
        legLat_ = fix.lat;
        // Waypoints already within the radius at the start are skipped without a prompt. If that
        // skips all of them, target_ ends one past the last and the guidance finishes at once.
        while (target_ <= count && distanceTo(target_) <= arrival)
            ++target_;
        if (target_ > count) {
            finish(count);
            return events;
        }
        // At 520 m the slack gives 468, so the milestone is 500 and the next step spoken is 200.
        // At 600 m it gives 540, so the milestone is 1000 and 500 is still spoken.
        milestone_ = MilestoneAbove(distanceTo(target_) * kMilestoneSlack);
        events.push_back({GuidanceEvent::Prompt,
                          QString::fromUtf8("航线导航，") + towards(target_, fix.lon, fix.lat), 0,
                          -1});
        distanceM_ = distanceTo(target_);
        return events;
    }

    const Waypoint& goal = points_[std::size_t(target_ - 1)];
    distanceM_ = distanceTo(target_);
    const double bearing = BearingDegrees(fix.lon, fix.lat, goal.lon, goal.lat);

    // The leg's track in metres around the fix: along (t) and across (right positive).
    const double cosLat = std::cos(fix.lat * kPi / 180);
    // Flat coordinates with the fix as origin; the cosine shrinks degrees of longitude to their
    // width at this latitude.
    const double ax = (legLon_ - fix.lon) * kMetresPerDegree * cosLat;
    const double ay = (legLat_ - fix.lat) * kMetresPerDegree;
    const double dx = (goal.lon - legLon_) * kMetresPerDegree * cosLat;
    const double dy = (goal.lat - legLat_) * kMetresPerDegree;
    const double length = std::hypot(dx, dy);
    // t is 0 at the start of the leg and 1 at the waypoint. On a leg 1000 m due north, a fix 400 m
    // along and 50 m to the right gives t 0.4 and across 50. A leg without length counts as
    // already passed, with nothing across.
    const double t = length > 0 ? -(ax * dx + ay * dy) / (length * length) : 1;
    const double across = length > 0 ? (dx * ay - dy * ax) / length : 0;

    // Arrived on reaching the waypoint, or on passing it close by along the track.
    if (distanceM_ <= arrival || (t >= 1 && distanceM_ <= offTrackM_)) {
        if (target_ == count) {
            finish(target_);
            return events;
        }
        const int reached = target_++;
        // The next leg starts at the waypoint, not at the fix, so its track is the straight line
        // between the two waypoints. goal still refers to the one reached, though target_ has
        // moved on.
        legLon_ = goal.lon;
        legLat_ = goal.lat;
        // Straying was measured against the old leg's track and says nothing about the new one.
        deviation_ = 0;
        offCount_ = backCount_ = 0;
        milestone_ = MilestoneAbove(distanceTo(target_) * kMilestoneSlack);
        events.push_back({GuidanceEvent::Prompt,
                          QString::fromUtf8("已到达") + nameOf(reached) + QString::fromUtf8("，") +
                              towards(target_, fix.lon, fix.lat),
                          1, reached});
        return events;
    }

    if (std::fabs(across) > offTrackM_) {
        backCount_ = 0;
        // Fixes are counted only while no deviation is announced, so one excursion is spoken once;
        // a fix inside the limit starts the count again.
        if (deviation_ == 0 && ++offCount_ >= kOffTrackFixes) {
            // Right of the track (across > 0): strayed right, steer left.
            deviation_ = across > 0 ? kTurnOffTrackRight : kTurnOffTrackLeft;
            events.push_back({GuidanceEvent::Prompt,
                              deviation_ == kTurnOffTrackLeft
                                  ? QString::fromUtf8("您已向左偏离航线，请向右调整方向")
                                  : QString::fromUtf8("您已向右偏离航线，请向左调整方向"),
                              1, -1});
            return events;
        }
    } else {
        offCount_ = 0;
        // Returning is judged against a share of the limit. A fix inside the limit but not inside
        // that share leaves backCount_ as it is, while one outside the limit clears it.
        if (deviation_ != 0 && std::fabs(across) < offTrackM_ * Guidance::kBackOnRouteShare &&
            ++backCount_ >= kBackOnTrackFixes) {
            deviation_ = 0;
            backCount_ = 0;
            events.push_back({GuidanceEvent::Prompt, QString::fromUtf8("已回到航线"), 1, -1});
            return events;
        }
    }

    // Each step is spoken once, since milestone_ only falls within a leg; moving away again does
    // not bring a step back. A jump from 1100 m to 450 m speaks only 500. A step held up by a
    // prompt above is caught on a later fix, because milestone_ has not changed.
    const double step = MilestoneAbove(distanceM_);
    if (step < milestone_) {
        milestone_ = step;
        events.push_back({GuidanceEvent::Prompt,
                          QString::fromUtf8("距离") + nameOf(target_) + QString::fromUtf8("还有") +
                              DistanceWords(step) + QString::fromUtf8("，方位") +
                              CompassWords(bearing),
                          1, -1});
    }
    return events;
}

} // namespace kelda
