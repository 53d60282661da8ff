#pragma once

// Turn-by-turn guidance along a route, driven by position fixes: where on the route the vehicle
// is, the spoken prompts before each manoeuvre, arrival at via points and the destination, and
// leaving the route.
//
// Prompts come in stages before a manoeuvre, chosen by the road the manoeuvre is made from and
// the speed limit of the road being driven:
//   expressways (motorways, or 90 km/h and more)   2 km, 1 km, 300 m, and "now"
//   main roads (national to secondary, or 60 km/h)  500 m, 200 m, and "now"
//   town streets                                    300 m, 100 m, and "now"
// A vehicle too fast for them hears the last stage before "now" at least 8 seconds ahead (the
// stages before it twice as far each). "Now" is about four seconds ahead (30 to 120 m). The
// distance said is the true one rounded down. A stage passed between two fixes is not spoken
// late; only the latest one is. A manoeuvre that follows closer than its own next stage is
// spoken with the one before ("前方200米右转，随后左转"). Via points, the destination and tunnel
// portals get the stages before "now"; arrival has its own prompt.
//
// Fixes are matched to the route near where the last one was: no farther ahead than the
// vehicle can have driven since (speed times the time elapsed, and a margin), so that a stray
// fix never moves the guidance ahead. The vehicle is off the route when no fix fits there, it
// is farther from the route than the off-route distance, or drives against the route's
// direction, on three fixes in a row; it is back on two fixes in a row within 70 % of that
// distance anywhere along the route. One stray fix never changes the state.

#include "keldamap/navigation/Route.h"

#include <QString>
#include <array>
#include <cmath>
#include <vector>

namespace kelda {

struct GuidanceFix
{
    double lon = 0;
    double lat = 0;
    double courseDeg = std::nan(""); // compass degrees; NaN when unknown
    double speedKmh = 0;
    double elapsedS = std::nan(""); // since the fix before; NaN when unknown (taken as 1 s)
};

struct GuidanceEvent
{
    enum Kind
    {
        Prompt,      // speak `text` with `flag` (1 interrupts, 0 queues)
        OffRoute,    // the vehicle has left the route
        BackOnRoute, // and has come back to it
        ViaReached,  // `stop` is the via point's index in the route's stops
        Arrived,     // at the destination; guidance has ended
    };
    Kind kind = Prompt;
    QString text;
    int flag = 1;
    int stop = -1;
};

struct PromptStages
{
    std::array<double, 3> ahead{}; // distances before "now", farthest first
    int count = 0;
    double now = 0;

    double last() const { return ahead[std::size_t(count - 1)]; }
};
// `approach` is the road the manoeuvre is made from, `roadKmh` the speed limit of the road
// being driven.
PromptStages StagesFor(FeatureClass approach, double roadKmh, double vehicleKmh);

class Guidance
{
public:
    static constexpr int kOffRouteFixes = 3;
    static constexpr int kBackOnRouteFixes = 2;
    static constexpr double kBackOnRouteShare = 0.7;
    // Arrival this close to a stop along the route.
    static constexpr double kArrivalMetres = 30;

    // Starts guiding along `route`, which must stay alive and unchanged while it is guided.
    void start(const Route* route, double offRouteMetres);
    void stop();
    bool active() const { return route_ != nullptr; }
    const Route* route() const { return route_; }
    void setOffRouteDistance(double metres) { offRouteM_ = metres; }

    std::vector<GuidanceEvent> update(const GuidanceFix& fix);

    double progressM() const { return progressM_; }
    bool started() const { return started_; }
    bool offRoute() const { return offRoute_; }
    bool arrived() const { return arrived_; }
    // The manoeuvre ahead (index into the route's manoeuvres), -1 when none.
    int nextManeuver() const { return next_; }
    double distanceToNextM() const;
    // Stops passed so far; the route's stop i is behind the vehicle when reached()[i].
    const std::vector<bool>& reached() const { return reached_; }

private:
    struct Match
    {
        bool found = false;
        double along = 0;
        double distance = 0;
        double bearing = 0;
    };
    Match match(const GuidanceFix& fix, bool wholeRoute) const;
    PromptStages stagesAt(int maneuver, const GuidanceFix& fix) const;
    void moved(const GuidanceFix& fix);
    int findNext() const;
    int followingManeuver(int index, double withinM) const;
    void prompt(std::vector<GuidanceEvent>& events, const GuidanceFix& fix);

    const Route* route_ = nullptr;
    double offRouteM_ = 100;
    double progressM_ = 0;
    bool started_ = false;
    bool spoken_ = false;
    bool offRoute_ = false;
    bool arrived_ = false;
    int offCount_ = 0;
    int backCount_ = 0;
    int next_ = -1;
    int followedFor_ = -1;
    double sinceMatchS_ = 0; // since the last fix that moved the progress
    double matchedKmh_ = 0;  // the speed then
    // Stage spoken per manoeuvre: 0 none, i + 1 for ahead[i], 9 for "now".
    std::vector<int> announced_;
    std::vector<bool> reached_;
};

} // namespace kelda
