/*
 * Plans single legs, stop lists and nearest-place searches, and runs such work as jobs on one
 * worker thread. post(), rebuild() and awaitHierarchy() go through enqueue(); loop() takes the
 * jobs in order, runs each unlocked and moves its callback to finished_, which deliver() empties.
 * The mutex guards the queue, finished_ and the two flags, while current_, router_ and hierarchy_
 * need no lock because only the worker touches them between its start and its join. A router
 * refers to its network and hierarchy, so it is replaced before either is freed.
 */
#include "keldamap/navigation/RoutePlanner.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMetaObject>
#include <cmath>

namespace kelda {

// The first try closes the direction against startCourse, so it fails where only turning round
// leads on. The second opens both directions again and merely charges for the wrong one. A NaN
// course skips the first try and adds no charge in the second.
bool RouteLegAlong(Router& router, const RoadPosition& from, const RoadPosition& to,
                   RoutePreference preference, RouteLeg& leg, double startCourse)
{
    return (std::isfinite(startCourse) &&
            router.route(from, to, preference, leg, startCourse, true)) ||
           router.route(from, to, preference, leg, startCourse);
}

PlanOutcome PlanStops(const RoadNetwork& network, Router& router, std::vector<PlannedStop> stops,
                      RoutePreference preference, double startCourse, double snapMetres)
{
    PlanOutcome outcome;
    for (std::size_t i = 0; i < stops.size(); ++i) {
        stops[i].position = network.snap(stops[i].requested, snapMetres);
        if (!stops[i].position.valid()) {
            outcome.failure = PlanOutcome::NoRoadNear;
            outcome.stop = i;
            return outcome;
        }
    }
    // Needs at least one stop: with none, the unsigned size would wrap.
    std::vector<RouteLeg> legs(stops.size() - 1);
    // Only the first leg has a heading; later legs get NaN and may leave either way. A failed leg
    // is reported by its far end, so failing between stops 1 and 2 gives stop 2.
    for (std::size_t i = 0; i + 1 < stops.size(); ++i)
        if (!RouteLegAlong(router, stops[i].position, stops[i + 1].position, preference, legs[i],
                           i == 0 ? startCourse : std::nan(""))) {
            outcome.failure = PlanOutcome::Unreachable;
            outcome.stop = i + 1;
            return outcome;
        }
    outcome.route = std::make_unique<Route>(AssembleRoute(network, stops, legs, preference));
    return outcome;
}

NearestOutcome PlanNearest(const RoadNetwork& network, Router& router, PlannedStop from,
                           const std::vector<PlannedStop>& places, RoutePreference preference,
                           double startCourse, double snapMetres)
{
    NearestOutcome outcome;
    // An origin with no road near needs no test here: route() rejects the invalid position for
    // each place, so the outcome keeps no route.
    from.position = network.snap(from.requested, snapMetres);
    std::vector<PlannedStop> stops = {from, {}};
    RouteLeg leg, bestLeg;
    bool found = false;
    for (std::size_t i = 0; i < places.size(); ++i) {
        const RoadPosition to = network.snap(places[i].requested, snapMetres);
        // Only a strictly cheaper leg replaces the best, so at equal cost the earlier place stays.
        if (to.valid() && RouteLegAlong(router, from.position, to, preference, leg, startCourse) &&
            (!found || leg.cost < bestLeg.cost)) {
            found = true;
            outcome.place = i;
            outcome.position = to;
            stops[1] = places[i];
            stops[1].position = to;
            bestLeg = leg;
        }
    }
    if (found)
        outcome.route =
            std::make_unique<Route>(AssembleRoute(network, stops, {bestLeg}, preference));
    return outcome;
}

RoutePlanner::RoutePlanner(NetworkReady ready)
    : ready_(std::move(ready)), current_(std::make_shared<PlanningNetwork>()),
      router_(std::make_unique<Router>(current_->network, &current_->landmarks))
{
    // Started last, since loop() uses the other members at once.
    worker_ = std::thread([this] { loop(); });
}

RoutePlanner::~RoutePlanner()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        queue_.clear();
    }
    wake_.notify_one();
    // Joined before the hierarchy is stopped, as the job under way may still be using or replacing
    // hierarchy_.
    worker_.join();
    stopHierarchy();
}

void RoutePlanner::rebuild(std::vector<NetworkSheet> sheets)
{
    // Carries the network from the worker to the callback; the mutex taken between the two orders
    // the write before the read.
    auto built = std::make_shared<std::shared_ptr<const PlanningNetwork>>();
    Job job;
    job.build = true;
    job.run = [this, built, sheets = std::move(sheets)] {
        if (hierarchy_)
            hierarchy_->cancel = true; // for a network that is going
        auto network = std::make_shared<PlanningNetwork>();
        network->network.buildLayered(sheets);
        network->landmarks.build(network->network);
        // The router keeps a reference to the network it searches: the new one first.
        router_ = std::make_unique<Router>(network->network, &network->landmarks);
        current_ = network;
        // The old router is gone by now, so nothing searches the old hierarchy when it is freed.
        stopHierarchy();
        hierarchy_ = std::make_unique<HierarchyBuild>();
        hierarchy_->network = network;
        // The raw pointer stays valid because stopHierarchy() joins this thread before it resets
        // hierarchy_.
        hierarchy_->thread = std::thread([h = hierarchy_.get()] {
            h->hierarchy.build(h->network->network, &h->cancel);
            h->done.store(true, std::memory_order_release);
        });
        *built = std::move(network);
    };
    job.done = [this, built] {
        --buildsQueued_;
        if (ready_)
            ready_(*built);
    };
    // Raised here and lowered in the callback, both outside the worker, so settle() reads it
    // without a lock.
    ++buildsQueued_;
    enqueue(std::move(job));
}

void RoutePlanner::post(Work work, Done done)
{
    Job job;
    job.run = [this, work = std::move(work)] { work(*current_, *router_); };
    job.done = std::move(done);
    enqueue(std::move(job));
}

void RoutePlanner::enqueue(Job job)
{
    ++outstanding_;
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void RoutePlanner::awaitHierarchy()
{
    Job job;
    // Done as a job because hierarchy_ belongs to the worker. After an earlier wait the thread is
    // no longer joinable and this does nothing.
    job.run = [this] {
        if (hierarchy_ && hierarchy_->thread.joinable())
            hierarchy_->thread.join();
    };
    enqueue(std::move(job));
    settle();
}

void RoutePlanner::adoptHierarchy()
{
    // The acquire pairs with the release store in rebuild(), so the finished hierarchy is fully
    // visible here.
    if (onHierarchy_ || !hierarchy_ || !hierarchy_->done.load(std::memory_order_acquire))
        return;
    // Set before the fit test, so a hierarchy that does not fit is tried once and the present
    // router stays.
    onHierarchy_ = true;
    if (hierarchy_->hierarchy.fits(current_->network))
        router_ = std::make_unique<Router>(current_->network, &current_->landmarks,
                                           &hierarchy_->hierarchy);
}

void RoutePlanner::stopHierarchy()
{
    if (!hierarchy_)
        return;
    hierarchy_->cancel = true;
    if (hierarchy_->thread.joinable())
        hierarchy_->thread.join();
    hierarchy_.reset();
    onHierarchy_ = false;
}

void RoutePlanner::run(Work work)
{
    post(std::move(work), {});
    settle();
}

// Must not be called from inside a job: running_ would stay true while it waited.
void RoutePlanner::settle()
{
    const bool showBusy =
        buildsQueued_ > 0 && qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (showBusy)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    {
        std::unique_lock lock(mutex_);
        // An empty queue is not enough, since the last job leaves it before it runs.
        idle_.wait(lock, [this] { return queue_.empty() && !running_; });
    }
    if (showBusy)
        QGuiApplication::restoreOverrideCursor();
    deliver();
}

void RoutePlanner::loop()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (stopping_)
            return;
        Job job = std::move(queue_.front());
        queue_.pop_front();
        running_ = true;
        lock.unlock();
        adoptHierarchy();
        job.run();
        job.run = nullptr; // what the work captured goes with it, here
        lock.lock();
        running_ = false;
        // Stored under the same lock and before idle_ is notified, so a waiting settle() finds
        // this callback too.
        finished_.push_back(std::move(job.done));
        if (queue_.empty())
            idle_.notify_all();
        QMetaObject::invokeMethod(
            &receiver_, [this] { deliver(); }, Qt::QueuedConnection);
    }
}

void RoutePlanner::deliver()
{
    std::vector<Done> finished;
    {
        std::lock_guard lock(mutex_);
        // Swapped out so that callbacks run unlocked: one that posts new work takes the mutex
        // again.
        finished.swap(finished_);
    }
    for (Done& done : finished) {
        // Lowered before the call: of two last callbacks, the first sees one job outstanding and
        // the second sees none.
        --outstanding_;
        if (done)
            done();
    }
}

} // namespace kelda
