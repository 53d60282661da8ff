#pragma once

// Planning off the UI thread: one worker builds the road network of the loaded sheets and plans
// routes over it, in the order the UI thread asks. The network's contraction hierarchies are
// prepared beside the worker, on threads of their own: jobs plan with today's search until they
// are ready and on the hierarchies from then on, for the same routes faster. The network a build
// makes is immutable and shared (the worker plans on it while the UI thread snaps points onto it),
// so a map change never frees it under a search. What a job finds is handed back to the UI thread:
// a queued call runs its `done` there, or settle() runs it at once after waiting for the worker.

#include "keldamap/navigation/Landmarks.h"
#include "keldamap/navigation/RoadNetwork.h"
#include "keldamap/navigation/Route.h"
#include "keldamap/navigation/RouteAssembler.h"
#include "keldamap/navigation/RouteHierarchy.h"
#include "keldamap/navigation/Router.h"

#include <QObject>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace kelda {

// A road network with its landmarks, built once and then only read.
struct PlanningNetwork
{
    RoadNetwork network;
    Landmarks landmarks;
};

// What planning through a list of stops came to.
struct PlanOutcome
{
    enum Failure
    {
        None,
        NoRoadNear,  // stops[stop] lies too far from any road
        Unreachable, // no road leads to stops[stop]
    };
    std::unique_ptr<Route> route;
    Failure failure = None;
    std::size_t stop = 0;
};

// A leg that leaves along `startCourse` (compass degrees, NaN for any way) where the roads allow
// it, turning round only when nothing else leads there.
bool RouteLegAlong(Router& router, const RoadPosition& from, const RoadPosition& to,
                   RoutePreference preference, RouteLeg& leg, double startCourse);

// Snaps every stop within `snapMetres` and plans through them; `startCourse` (compass degrees,
// NaN for none) is the heading the first leg leaves along where it can.
PlanOutcome PlanStops(const RoadNetwork& network, Router& router, std::vector<PlannedStop> stops,
                      RoutePreference preference, double startCourse, double snapMetres);

// What planning to the nearest of some places by road came to.
struct NearestOutcome
{
    std::unique_ptr<Route> route; // none when no place can be reached
    std::size_t place = 0;        // the place reached
    RoadPosition position;        // where it meets the road
};

// Plans from `from` to each of `places` (snapped within `snapMetres`) and keeps the cheapest;
// each leg leaves along `startCourse` where it can.
NearestOutcome PlanNearest(const RoadNetwork& network, Router& router, PlannedStop from,
                           const std::vector<PlannedStop>& places, RoutePreference preference,
                           double startCourse, double snapMetres);

class RoutePlanner
{
public:
    // Runs on the worker with the network of the last build asked for before it.
    using Work = std::function<void(const PlanningNetwork& network, Router& router)>;
    // Runs on the UI thread.
    using Done = std::function<void()>;
    using NetworkReady = std::function<void(std::shared_ptr<const PlanningNetwork>)>;

    // `ready` is called on the UI thread with each network built.
    explicit RoutePlanner(NetworkReady ready);
    // Waits for the job under way; jobs not yet started are dropped and nothing more is handed
    // back.
    ~RoutePlanner();
    RoutePlanner(const RoutePlanner&) = delete;
    RoutePlanner& operator=(const RoutePlanner&) = delete;

    // Builds the network of these sheets, which it shares with the map (their graphs are never
    // changed once loaded); work posted afterwards plans on it.
    void rebuild(std::vector<NetworkSheet> sheets);
    // Queues `work`, then `done` on the UI thread once it ran.
    void post(Work work, Done done);
    // Runs `work` on the worker and waits for it (settle() included).
    void run(Work work);
    // Waits until every job asked for has run and hands back their results now, in order. While
    // a network is being built the wait shows a busy cursor.
    void settle();
    // Jobs asked for and not yet handed back.
    bool busy() const { return outstanding_ > 0; }
    // Waits until the hierarchies of the last network built are ready, so that the next job
    // plans on them (settle() included).
    void awaitHierarchy();

private:
    struct Job
    {
        std::function<void()> run; // on the worker
        Done done;                 // on the UI thread
        bool build = false;
    };
    // The hierarchies of one network, prepared on a thread of their own.
    struct HierarchyBuild
    {
        std::shared_ptr<const PlanningNetwork> network; // kept alive while it is prepared
        RouteHierarchy hierarchy;
        std::atomic<bool> cancel{false};
        std::atomic<bool> done{false};
        std::thread thread;
    };
    void enqueue(Job job);
    void loop();
    void deliver();
    // Worker-only: the router moves onto the hierarchies once they are ready.
    void adoptHierarchy();
    void stopHierarchy();

    NetworkReady ready_;
    int outstanding_ = 0; // UI thread only
    int buildsQueued_ = 0;

    // Worker-only: the network jobs plan on and the router kept warm on it.
    std::shared_ptr<const PlanningNetwork> current_;
    std::unique_ptr<Router> router_;
    std::unique_ptr<HierarchyBuild> hierarchy_;
    bool onHierarchy_ = false;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Job> queue_;
    std::vector<Done> finished_;
    bool running_ = false;
    bool stopping_ = false;

    QObject receiver_; // queued hand-offs arrive here, on the UI thread
    std::thread worker_;
};

} // namespace kelda
