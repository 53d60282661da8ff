#include "keldamap/navigation/Guidance.h"

#include "keldamap/navigation/PromptText.h"
#include "sheet/GeoMath.h"

#include <algorithm>
#include <limits>

namespace kelda {
namespace {

constexpr double kMetresPerUnit = kMetresPerDegree / kUnitsPerDegree;
// Where a fix is looked for on the route: a little behind the progress, and ahead as far as the
// vehicle can have driven (with this share to spare for speed changes) and a margin for the
// fixes' own error.
constexpr double kMatchBehindM = 60;
constexpr double kMatchSpeedShare = 1.5;
constexpr double kMatchMarginM = 50;
constexpr double kUnknownElapsedS = 1;
// The stage "now", above every stage before it.
constexpr int kNowStage = 9;
// The last stage before "now" comes at least this long before the manoeuvre, and each stage
// at least this share farther than the next.
constexpr double kLastStageS = 8;
constexpr double kStageSpacing = 2;
// A course this far from the route's direction means driving the wrong way.
constexpr double kWrongWayDegrees = 120;
constexpr double kWrongWayMinKmh = 15;
// Courses are trusted from this speed on.
constexpr double kCourseMinKmh = 10;
// A far prompt this close to the near stage's distance is left to the near prompt.
constexpr double kNearMergeShare = 1.5;
// Small steps back along the route are the noise of the fixes.
constexpr double kNoiseBackM = 30;

bool StopCode(int code)
{
    return code == kTurnViaPoint || code == kTurnDestination;
}
bool PortalCode(int code)
{
    return code == kTurnEnterTunnel || code == kTurnLeaveTunnel;
}

QString Text(const std::string& s)
{
    return QString::fromStdString(s);
}

} // namespace

PromptStages StagesFor(FeatureClass approach, double roadKmh, double vehicleKmh)
{
    PromptStages s;
    const bool mainClass = approach == FeatureClass::Trunk || approach == FeatureClass::Primary ||
                           approach == FeatureClass::Secondary;
    if (approach == FeatureClass::Motorway || roadKmh >= 90)
        s = {{2000, 1000, 300}, 3, 0};
    else if (mainClass || roadKmh >= 60)
        s = {{500, 200, 0}, 2, 0};
    else
        s = {{300, 100, 0}, 2, 0};
    // A vehicle faster than the road hears the last stage early enough to act on it, and the
    // stages before it keep their spacing.
    s.ahead[std::size_t(s.count - 1)] = std::max(s.last(), vehicleKmh / 3.6 * kLastStageS);
    for (int i = s.count - 2; i >= 0; --i)
        s.ahead[std::size_t(i)] =
            std::max(s.ahead[std::size_t(i)], s.ahead[std::size_t(i) + 1] * kStageSpacing);
    const double last = s.last();
    const double kmh = vehicleKmh > 5 ? vehicleKmh : roadKmh * 0.5;
    s.now = std::clamp(kmh / 3.6 * 4, 30.0, std::min(120.0, last * 0.8));
    return s;
}

void Guidance::start(const Route* route, double offRouteMetres)
{
    *this = Guidance();
    offRouteM_ = offRouteMetres;
    if (!route || route->empty())
        return;
    route_ = route;
    announced_.assign(route->maneuvers.size(), 0);
    reached_.assign(route->stops.size(), false);
    reached_[0] = true;
    next_ = findNext();
}

void Guidance::stop()
{
    route_ = nullptr;
}

double Guidance::distanceToNextM() const
{
    if (!route_ || next_ < 0)
        return 0;
    return std::max(0.0, route_->alongOf(route_->maneuvers[std::size_t(next_)]) - progressM_);
}

Guidance::Match Guidance::match(const GuidanceFix& fix, bool wholeRoute) const
{
    const Route& r = *route_;
    const double cosLat = std::cos(fix.lat * kPi / 180);
    const double fixLon = fix.lon * kUnitsPerDegree, fixLat = fix.lat * kUnitsPerDegree;
    const bool heading = std::isfinite(fix.courseDeg) && fix.speedKmh >= kCourseMinKmh;

    // The stretch of the route the fix may lie on.
    double from = 0, to = r.lengthM();
    if (!wholeRoute) {
        const double elapsed =
            std::isfinite(fix.elapsedS) && fix.elapsedS >= 0 ? fix.elapsedS : kUnknownElapsedS;
        const double kmh = std::max(fix.speedKmh, matchedKmh_);
        from = progressM_ - kMatchBehindM;
        to = progressM_ + kmh / 3.6 * (sinceMatchS_ + elapsed) * kMatchSpeedShare + kMatchMarginM;
    }
    const std::uint32_t first = r.segmentAt(from), last = r.segmentAt(to);
    Match best;
    double bestCost = std::numeric_limits<double>::infinity();
    for (std::uint32_t i = first; i <= last; ++i) {
        const GeoPoint a = r.points[i], b = r.points[i + 1];
        if (a == b)
            continue;
        const double ax = (a.lon - fixLon) * kMetresPerUnit * cosLat;
        const double ay = (a.lat - fixLat) * kMetresPerUnit;
        const double dx = (double(b.lon) - a.lon) * kMetresPerUnit * cosLat;
        const double dy = (double(b.lat) - a.lat) * kMetresPerUnit;
        const double len2 = dx * dx + dy * dy;
        const double step = r.along[i + 1] - r.along[i];
        const double tFrom = step > 0 ? std::clamp((from - r.along[i]) / step, 0.0, 1.0) : 0.0;
        const double tTo = step > 0 ? std::clamp((to - r.along[i]) / step, 0.0, 1.0) : 1.0;
        const double nearest = std::clamp(-(ax * dx + ay * dy) / len2, 0.0, 1.0);
        // A fix beside a part of the route the vehicle cannot be on fits nowhere here.
        if (nearest < tFrom || nearest > tTo)
            continue;
        const double t = nearest;
        const double distance = std::hypot(ax + t * dx, ay + t * dy);
        double bearing = std::atan2(dx, dy) * 180 / kPi;
        if (bearing < 0)
            bearing += 360;
        // Where the route passes a place twice, the way the vehicle heads tells which pass.
        const double cost =
            distance + (heading ? std::fabs(TurnDegrees(bearing, fix.courseDeg)) * 0.25 : 0);
        if (cost < bestCost) {
            bestCost = cost;
            best = {true, r.along[i] + t * (r.along[i + 1] - r.along[i]), distance, bearing};
        }
    }
    return best;
}

void Guidance::moved(const GuidanceFix& fix)
{
    sinceMatchS_ = 0;
    matchedKmh_ = fix.speedKmh;
}

int Guidance::findNext() const
{
    const auto& ms = route_->maneuvers;
    for (std::size_t i = 0; i < ms.size(); ++i) {
        const Maneuver& m = ms[i];
        if (m.turnCode == kTurnStraight || (m.stop >= 0 && reached_[std::size_t(m.stop)]))
            continue;
        if (route_->alongOf(m) > progressM_ || (m.turnCode == kTurnDestination))
            return static_cast<int>(i);
    }
    return -1;
}

int Guidance::followingManeuver(int index, double withinM) const
{
    const auto& ms = route_->maneuvers;
    const double at = route_->alongOf(ms[std::size_t(index)]);
    for (std::size_t i = std::size_t(index) + 1; i < ms.size(); ++i) {
        if (ms[i].turnCode == kTurnStraight)
            continue;
        if (route_->alongOf(ms[i]) - at > withinM || StopCode(ms[i].turnCode))
            return -1;
        return static_cast<int>(i);
    }
    return -1;
}

std::vector<GuidanceEvent> Guidance::update(const GuidanceFix& fix)
{
    std::vector<GuidanceEvent> events;
    if (!route_ || arrived_ || !std::isfinite(fix.lon) || !std::isfinite(fix.lat))
        return events;

    // Once under way, only near the last match; coming back, anywhere along the route.
    const Match m = match(fix, !started_ || offRoute_);
    const bool wrongWay = std::isfinite(fix.courseDeg) && fix.speedKmh >= kWrongWayMinKmh &&
                          m.found &&
                          std::fabs(TurnDegrees(m.bearing, fix.courseDeg)) > kWrongWayDegrees;

    if (offRoute_) {
        const bool back = m.found && !wrongWay && m.distance <= offRouteM_ * kBackOnRouteShare;
        backCount_ = back ? backCount_ + 1 : 0;
        if (backCount_ < kBackOnRouteFixes)
            return events;
        offRoute_ = false;
        offCount_ = 0;
        events.push_back({GuidanceEvent::BackOnRoute, {}, 1, -1});
        events.push_back({GuidanceEvent::Prompt, QString::fromUtf8("已回到路线"), 1, -1});
        progressM_ = m.along;
        moved(fix);
    } else if (!m.found || wrongWay || m.distance > offRouteM_) {
        sinceMatchS_ +=
            std::isfinite(fix.elapsedS) && fix.elapsedS >= 0 ? fix.elapsedS : kUnknownElapsedS;
        if (started_ && ++offCount_ >= kOffRouteFixes) {
            offRoute_ = true;
            backCount_ = 0;
            events.push_back({GuidanceEvent::OffRoute, {}, 1, -1});
        }
        if (started_)
            return events;
        // Before the first good fix there is no progress to hold on to: start where it is.
        offCount_ = 1;
        progressM_ = 0;
    } else {
        offCount_ = 0;
        if (!started_ || m.along >= progressM_ || progressM_ - m.along > kNoiseBackM)
            progressM_ = m.along;
        moved(fix);
    }
    started_ = true;

    const Route& r = *route_;
    for (std::size_t s = 1; s + 1 < r.stops.size(); ++s) {
        if (reached_[s] || r.alongOf(r.stops[s]) > progressM_ + kArrivalMetres)
            continue;
        // Passing a via point counts only in order: the one before must be reached first.
        if (!reached_[s - 1])
            break;
        reached_[s] = true;
        events.push_back({GuidanceEvent::Prompt, QString::fromUtf8("已到达途经点"), 1, int(s)});
        events.push_back({GuidanceEvent::ViaReached, {}, 1, int(s)});
    }
    const bool viasDone =
        std::all_of(reached_.begin(), reached_.end() - 1, [](bool b) { return b; });
    if (viasDone && progressM_ >= r.lengthM() - kArrivalMetres) {
        arrived_ = true;
        reached_.back() = true;
        next_ = -1;
        events.push_back(
            {GuidanceEvent::Prompt, QString::fromUtf8("已到达目的地，本次导航结束"), 1, -1});
        events.push_back({GuidanceEvent::Arrived, {}, 1, int(r.stops.size() - 1)});
        return events;
    }
    prompt(events, fix);
    return events;
}

PromptStages Guidance::stagesAt(int maneuver, const GuidanceFix& fix) const
{
    const Route& r = *route_;
    const double at = r.alongOf(r.maneuvers[std::size_t(maneuver)]);
    const RouteSpan& approach = r.spans[r.spanAt(std::max(0.0, at - 1))];
    const RouteSpan& driven = r.spans[r.spanAt(progressM_)];
    return StagesFor(approach.roadClass, driven.speedKmh, fix.speedKmh);
}

void Guidance::prompt(std::vector<GuidanceEvent>& events, const GuidanceFix& fix)
{
    const Route& r = *route_;
    const int previous = next_;
    next_ = findNext();
    if (next_ < 0)
        return;
    const Maneuver& m = r.maneuvers[std::size_t(next_)];
    const double d = std::max(0.0, r.alongOf(m) - progressM_);
    const RouteSpan& span = r.spans[r.spanAt(progressM_)];
    const PromptStages stages = stagesAt(next_, fix);
    int level = 0;
    if (d <= stages.now)
        level = kNowStage;
    else
        for (int i = 0; i < stages.count; ++i)
            if (d <= stages.ahead[std::size_t(i)])
                level = i + 1;
    if ((StopCode(m.turnCode) || PortalCode(m.turnCode)) && level == kNowStage)
        level = stages.count;
    // Just inside a stage and nearly at the next one: one prompt is enough.
    if (level >= 1 && level < stages.count &&
        d < stages.ahead[std::size_t(level)] * kNearMergeShare)
        level = 0;
    const QString road = Text(r.name(m.name));
    const bool first = !spoken_;
    spoken_ = true;

    int& announced = announced_[std::size_t(next_)];
    if (level > announced) {
        announced = level;
        // A manoeuvre following closer than its own last stage is spoken with this one.
        const int then = level >= stages.count ? followingManeuver(next_, stages.last()) : -1;
        if (then >= 0) {
            int& thenAnnounced = announced_[std::size_t(then)];
            thenAnnounced = std::max(thenAnnounced, stagesAt(then, fix).count);
        }
        const int thenCode = then >= 0 ? r.maneuvers[std::size_t(then)].turnCode : -1;
        const QString text =
            level == kNowStage
                ? NowPrompt(m.turnCode, road, thenCode)
                : AheadPrompt(d, m.turnCode, StopCode(m.turnCode) ? QString() : road) +
                      ThenWords(thenCode);
        // The first words of a guidance queue behind what announced it.
        events.push_back({GuidanceEvent::Prompt, text, first ? 0 : 1, -1});
        return;
    }
    const QString current = Text(r.name(span.name));
    if (first) {
        const double remaining = r.lengthM() - progressM_;
        const double share = r.lengthM() > 0 ? remaining / r.lengthM() : 0;
        QString text = OverviewPrompt(remaining, r.timeS() * share);
        if (level == 0)
            text += QString::fromUtf8("，沿") + RoadWords(current) + QString::fromUtf8("行驶") +
                    DistanceWords(d);
        events.push_back({GuidanceEvent::Prompt, text, 0, -1});
        followedFor_ = next_;
        return;
    }
    // Just past a manoeuvre with a long way to the next one: say how long.
    if (previous != next_ && followedFor_ != next_ && level == 0 && d > 2 * stages.ahead[0]) {
        followedFor_ = next_;
        events.push_back({GuidanceEvent::Prompt, FollowPrompt(current, d), 1, -1});
    }
}

} // namespace kelda
