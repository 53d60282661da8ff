/*
 * Decides from the fixes counted since the last planning attempt, and from how that attempt went,
 * whether another may start. Recording an attempt restarts the count. The turn-round decision is
 * separate and keeps its own flag.
 */
#include "keldamap/navigation/ReroutePolicy.h"

#include "keldamap/navigation/RoadNetwork.h"
#include "sheet/GeoMath.h"

#include <cmath>

namespace kelda {

void ReroutePolicy::reset()
{
    *this = ReroutePolicy();
}

void ReroutePolicy::countFix()
{
    ++fixesSince_;
}

void ReroutePolicy::attempted(const GuidanceFix& fix, bool ok)
{
    attempted_ = true;
    lastOk_ = ok;
    at_ = fix;
    fixesSince_ = 0;
}

bool ReroutePolicy::mayReroute(const GuidanceFix& fix, double progressM) const
{
    if (!attempted_)
        return true;
    // Tested before the progress, so being far along the old route does not shorten the wait after
    // a failure.
    if (!lastOk_)
        return fixesSince_ >= kRetryFixes;
    if (progressM >= kPastStartMetres)
        return true;
    return fixesSince_ >= kMinFixesBetween &&
           DistanceMetres(at_.lon, at_.lat, fix.lon, fix.lat) >= kGraceMetres;
}

bool ReroutePolicy::turnRoundDue(const Route& route, double alongM, const GuidanceFix& fix)
{
    if (turnRoundSaid_ || route.empty() || !std::isfinite(fix.courseDeg) ||
        fix.speedKmh < kHeadingMinKmh)
        return false;
    double bearing = 0;
    route.pointAt(alongM, &bearing);
    if (std::fabs(TurnDegrees(fix.courseDeg, bearing)) <= kAgainstDegrees)
        return false;
    // Set only with a true answer, so a fix that is too slow or has no course leaves the prompt
    // available.
    turnRoundSaid_ = true;
    return true;
}

} // namespace kelda
