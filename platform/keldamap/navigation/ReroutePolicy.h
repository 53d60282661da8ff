#pragma once

// When a vehicle that has left its route is given a new one, and when it is told to turn round.
//
// A new route gets a grace distance: the vehicle must have moved that far from where the route
// was made before leaving it counts again, and at least kMinFixesBetween fixes (about 5 s at
// 1 Hz, so the interval scales with the receiver's fix gap) pass between two re-routes. Both
// limits lift once the vehicle has driven on past the new route's start. A failed attempt is
// retried after kRetryFixes fixes.
//
// "请调头" is due when a route the vehicle is guided along leaves against its heading; it is
// said once per navigation.

#include "keldamap/navigation/Guidance.h"
#include "keldamap/navigation/Route.h"

namespace kelda {

class ReroutePolicy
{
public:
    static constexpr int kMinFixesBetween = 5;
    static constexpr int kRetryFixes = 10;
    static constexpr double kGraceMetres = 150;
    // Along the new route from its start: the vehicle has driven on.
    static constexpr double kPastStartMetres = 30;
    // A heading is trusted from this speed on.
    static constexpr double kHeadingMinKmh = 10;
    // The route and the heading differ by more than this: the vehicle must turn round.
    static constexpr double kAgainstDegrees = 120;

    // A navigation starts or ends: no re-route is held back, "请调头" may be said again.
    void reset();
    // Every fix while a route is guided, before asking anything of the policy.
    void countFix();
    // A new route was made at `fix`, or (`ok` false) none could be.
    void attempted(const GuidanceFix& fix, bool ok);
    // Leaving the route may be acted on now; `progressM` is the vehicle's way along its route.
    bool mayReroute(const GuidanceFix& fix, double progressM) const;
    // True once per navigation when `route` at `alongM` runs against the vehicle's heading.
    bool turnRoundDue(const Route& route, double alongM, const GuidanceFix& fix);

private:
    bool attempted_ = false;
    bool lastOk_ = false;
    GuidanceFix at_;
    int fixesSince_ = 0;
    bool turnRoundSaid_ = false;
};

} // namespace kelda
