/*
 * Runs one re-route at a time as a round trip: a due check starts a plan, the planner works on it,
 * and the completion swaps in the route and replays the held fixes. While a plan is under way the
 * caller is expected to hold its fixes here instead of guiding with them. A ticket number ties
 * each result to the plan that is still wanted, and the policy learns of an attempt only when its
 * result arrives.
 */
#include "keldamap/navigation/Rerouter.h"

#include <algorithm>
#include <cmath>

namespace kelda {

Rerouter::Rerouter(RoutePlanner& planner, double snapMetres, Hooks hooks)
    : planner_(planner), snapMetres_(snapMetres), hooks_(std::move(hooks))
{
}

void Rerouter::reset()
{
    policy_.reset();
    headingCheckDue_ = true;
    unannounced_ = false;
}

void Rerouter::cancel()
{
    // The result of a plan already posted carries the old number and is dropped when it comes
    // back.
    ++ticket_;
    underWay_ = false;
    held_.clear();
}

void Rerouter::checkHeading(const Guidance& guidance, std::vector<GuidanceEvent>& events,
                            const GuidanceFix& fix)
{
    if (!headingCheckDue_ || !guidance.started())
        return;
    // Cleared before the answer is known: the route gets one check, even if this fix is too slow
    // to judge the heading.
    headingCheckDue_ = false;
    if (!policy_.turnRoundDue(*guidance.route(), guidance.progressM(), fix))
        return;
    // Turning round comes first: the manoeuvres ahead are spoken as the vehicle gets to them.
    events.erase(
        std::remove_if(events.begin(), events.end(),
                       [](const GuidanceEvent& e) { return e.kind == GuidanceEvent::Prompt; }),
        events.end());
    hooks_.speak(QString::fromUtf8("请调头"), 1);
}

void Rerouter::rerouteIfDue(const Guidance& guidance, const Route* route, const GuidanceFix& fix)
{
    if (underWay_ || !guidance.active() || !guidance.offRoute() ||
        !policy_.mayReroute(fix, guidance.progressM()))
        return;
    // Taken and cleared together, so a later retry stays silent, on failure too, unless the flag
    // is set again.
    const bool announce = unannounced_;
    unannounced_ = false;
    if (announce)
        hooks_.speak(QString::fromUtf8("您已偏离路线，正在重新规划"), 1);
    if (route)
        start(guidance, *route, fix, announce);
}

void Rerouter::start(const Guidance& guidance, const Route& route, const GuidanceFix& fix,
                     bool announce)
{
    hooks_.refreshNetwork();
    std::vector<PlannedStop> stops;
    stops.push_back({RouteStop::Start, GeoPointFromDegrees(fix.lon, fix.lat), "当前位置", {}});
    const auto& reached = guidance.reached();
    // Starts at 1 because the vehicle's position replaces the old start. Via points already
    // reached drop out; one without an entry in `reached` counts as still ahead.
    for (std::size_t i = 1; i < route.stops.size(); ++i) {
        const RouteStop& s = route.stops[i];
        if (s.kind == RouteStop::Via && i < reached.size() && reached[i])
            continue;
        stops.push_back({s.kind, s.requested, s.label, {}});
    }
    const double course =
        fix.speedKmh >= ReroutePolicy::kHeadingMinKmh ? fix.courseDeg : std::nan("");
    const RoutePreference preference = route.preference;
    const double snapMetres = snapMetres_;
    underWay_ = true;
    auto outcome = std::make_shared<PlanOutcome>();
    // The plan gets its own copies of the stops and settings, so it does not depend on the old
    // route staying alive.
    planner_.post(
        [outcome, stops = std::move(stops), preference, course,
         snapMetres](const PlanningNetwork& n, Router& router) {
            *outcome = PlanStops(n.network, router, stops, preference, course, snapMetres);
        },
        [this, outcome, announce, fix, ticket = ticket_] {
            finished(ticket, fix, std::move(*outcome), announce);
        });
}

void Rerouter::finished(std::uint64_t ticket, const GuidanceFix& fix, PlanOutcome outcome,
                        bool announce)
{
    // A stale result must leave underWay_ alone, as that may by now belong to a newer plan.
    if (ticket != ticket_)
        return;
    underWay_ = false;
    policy_.attempted(fix, outcome.route != nullptr);
    std::vector<GuidanceFix> held;
    // Emptied before the replay, since guiding a fix can start another re-route that needs held_
    // for itself.
    held.swap(held_);
    if (outcome.route) {
        hooks_.replaceRoute(std::move(outcome.route));
        headingCheckDue_ = true;
        hooks_.speak(QString::fromUtf8("已为您重新规划路线"), 0);
    } else if (announce) {
        hooks_.speak(QString::fromUtf8("重新规划失败，请返回路线"), 0);
    }
    // The fixes that came meanwhile guide on, in order; one may leave the new route again.
    for (std::size_t i = 0; i < held.size(); ++i) {
        // If the second of five held fixes starts a new re-route, the third to fifth go back into
        // held_ to wait for its result.
        if (underWay_) {
            held_.insert(held_.end(), held.begin() + std::ptrdiff_t(i), held.end());
            break;
        }
        hooks_.guide(held[i]);
    }
    hooks_.changed();
}

} // namespace kelda
