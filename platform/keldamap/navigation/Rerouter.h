#pragma once

// Re-routing while a planned or position route is guided: when the vehicle has left its route
// and the policy lets it, plans anew from the vehicle on the planner's worker, holds the fixes
// that come meanwhile and hands them back, in order, with the new route. Also says "请调头" on
// the first fix along a new route that runs against the heading.

#include "keldamap/navigation/Guidance.h"
#include "keldamap/navigation/ReroutePolicy.h"
#include "keldamap/navigation/Route.h"
#include "keldamap/navigation/RoutePlanner.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace kelda {

class Rerouter
{
public:
    // What a re-route needs of the navigation it serves.
    struct Hooks
    {
        // Speaks a prompt; flag 1 interrupts, 0 queues.
        std::function<void(const QString& text, int flag)> speak;
        // Brings the road network up to date before a plan.
        std::function<void()> refreshNetwork;
        // The new route replaces the guided one.
        std::function<void(std::unique_ptr<Route> route)> replaceRoute;
        // A held fix guides on.
        std::function<void(const GuidanceFix& fix)> guide;
        std::function<void()> changed;
    };

    // `planner` must outlive the re-router's plans (it drops them when it goes first).
    Rerouter(RoutePlanner& planner, double snapMetres, Hooks hooks);

    // A navigation starts or ends: nothing is held back, the heading is checked again.
    void reset();
    // Forgets a re-route under way and the fixes held for it.
    void cancel();
    // A re-route is under way; fixes are held until it comes back.
    bool underWay() const { return underWay_; }
    void hold(const GuidanceFix& fix) { held_.push_back(fix); }

    // Every fix while a route is guided, before the guidance takes it.
    void countFix() { policy_.countFix(); }
    // Guidance found the vehicle off its route: the re-route that follows says so.
    void offRouteUnannounced() { unannounced_ = true; }
    // On the first fix along a new route: "请调头" instead of the prompts when it runs against
    // the heading.
    void checkHeading(const Guidance& guidance, std::vector<GuidanceEvent>& events,
                      const GuidanceFix& fix);
    // Re-routes `route` when the vehicle is off it and the policy lets it.
    void rerouteIfDue(const Guidance& guidance, const Route* route, const GuidanceFix& fix);

private:
    void start(const Guidance& guidance, const Route& route, const GuidanceFix& fix, bool announce);
    void finished(std::uint64_t ticket, const GuidanceFix& fix, PlanOutcome outcome, bool announce);

    RoutePlanner& planner_;
    double snapMetres_;
    Hooks hooks_;
    ReroutePolicy policy_;
    bool headingCheckDue_ = false;
    bool unannounced_ = false;
    bool underWay_ = false;
    std::uint64_t ticket_ = 0; // tells a current re-route's result from a stale one
    std::vector<GuidanceFix> held_;
};

} // namespace kelda
