#include "keldamap/navigation/Guidance.h"

#include "keldamap/navigation/PromptText.h"

#include <algorithm>
#include <limits>

namespace kelda {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kMetresPerUnit = 6371008.8 * kPi / 180.0 / kUnitsPerDegree;
// Where a fix is looked for on the route: a little behind the progress and a stretch ahead.
constexpr double kMatchBehindM = 60;
constexpr double kMatchAheadM = 400;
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

PromptStages StagesFor(double roadKmh, double vehicleKmh)
{
    const double pace = std::max(roadKmh, vehicleKmh);
    PromptStages s;
    if (pace >= 90)
        s = {1000, 300, 0};
    else if (pace >= 60)
        s = {500, 200, 0};
    else
        s = {300, 100, 0};
    const double kmh = vehicleKmh > 5 ? vehicleKmh : roadKmh * 0.5;
    s.now = std::clamp(kmh / 3.6 * 4, 30.0, std::min(120.0, s.near * 0.8));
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

    std::uint32_t first = 0, last = static_cast<std::uint32_t>(r.points.size() - 2);
    if (!wholeRoute) {
        const double ahead = std::max(kMatchAheadM, fix.speedKmh / 3.6 * 15 + 200);
        first = r.segmentAt(progressM_ - kMatchBehindM);
        last = r.segmentAt(progressM_ + ahead);
    }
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
        const double t = std::clamp(-(ax * dx + ay * dy) / len2, 0.0, 1.0);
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

    Match m = match(fix, !started_);
    const bool heading = std::isfinite(fix.courseDeg) && fix.speedKmh >= kCourseMinKmh;
    if (started_ && (!m.found || m.distance > offRouteM_)) {
        // Lost for a while (a tunnel, a gap in the fixes): look along the whole route, but only
        // trust a match that heads the same way.
        const Match anywhere = match(fix, true);
        if (anywhere.found && anywhere.distance <= offRouteM_ &&
            (!heading || std::fabs(TurnDegrees(anywhere.bearing, fix.courseDeg)) < 60))
            m = anywhere;
    }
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
    } else if (!m.found || wrongWay || m.distance > offRouteM_) {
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
    const PromptStages stages = StagesFor(span.speedKmh, fix.speedKmh);
    int level = d <= stages.now ? 3 : d <= stages.near ? 2 : d <= stages.far ? 1 : 0;
    if (StopCode(m.turnCode) || PortalCode(m.turnCode))
        level = std::min(level, 2);
    // Just inside the far stage and nearly at the near one: one prompt is enough.
    if (level == 1 && d < stages.near * kNearMergeShare)
        level = 0;
    const QString road = Text(r.name(m.name));
    const bool first = !spoken_;
    spoken_ = true;

    int& announced = announced_[std::size_t(next_)];
    if (level > announced) {
        announced = level;
        QString text;
        if (level == 3) {
            const int then = followingManeuver(next_, stages.near);
            if (then >= 0)
                announced_[std::size_t(then)] = std::max(announced_[std::size_t(then)], 2);
            text = NowPrompt(m.turnCode, road,
                             then >= 0 ? r.maneuvers[std::size_t(then)].turnCode : -1);
        } else {
            // Said as the stage's round distance when the fix came just inside it.
            const double stage = level == 1 ? stages.far : stages.near;
            const double said = d >= stage * 0.75 ? stage : d;
            text = AheadPrompt(said, m.turnCode, StopCode(m.turnCode) ? QString() : road);
        }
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
    if (previous != next_ && followedFor_ != next_ && level == 0 && d > 2 * stages.far) {
        followedFor_ = next_;
        events.push_back({GuidanceEvent::Prompt, FollowPrompt(current, d), 1, -1});
    }
}

} // namespace kelda
