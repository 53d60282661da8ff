/*
 * Precomputes the least costs between a few far-out nodes and all nodes of a road network. build()
 * picks the landmarks, then runs a full Dijkstra search for each landmark, preference and
 * direction, and writes the result as one column of a table with a row per node. A row is 2 *
 * count_ wide, costs from the landmarks first, which is the layout costs() relies on. The searches
 * run in parallel, sharing the network for reading and a counter that hands out the tasks.
 */
#include "keldamap/navigation/Landmarks.h"

#include "keldamap/navigation/HeapBytes.h"
#include "sheet/GeoMath.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <queue>
#include <thread>

namespace kelda {
namespace {

std::vector<std::uint32_t> ChooseLandmarks(const RoadNetwork& net, int count)
{
    const std::uint32_t largest = net.largestComponent();
    std::vector<std::uint32_t> nodes;
    double sumLon = 0, sumLat = 0;
    for (std::uint32_t e = 0; e < net.edgeCount(); ++e)
        if (net.componentOf(e) == largest) {
            // A node is listed once per edge starting at it, so the middle leans towards nodes
            // with many edges; the repeats do not alter the pick.
            nodes.push_back(net.edge(e).from);
            sumLon += net.node(net.edge(e).from).lon;
            sumLat += net.node(net.edge(e).from).lat;
        }
    std::vector<std::uint32_t> chosen;
    if (nodes.empty())
        return chosen;
    const double midLon = sumLon / double(nodes.size()), midLat = sumLat / double(nodes.size());
    // A degree of longitude shrinks with the latitude, to half at 60 degrees; unscaled, nodes to
    // the east and west would seem too far out.
    const double cosLat = std::cos(UnitsToDegrees(std::int32_t(midLat)) * kPi / 180);
    std::vector<double> farthest(std::size_t(count), -1);
    std::vector<std::uint32_t> pick(std::size_t(count), kNoNode);
    for (std::uint32_t n : nodes) {
        const double dx = (net.node(n).lon - midLon) * cosLat, dy = net.node(n).lat - midLat;
        const double angle = std::atan2(dx, dy) + kPi; // 0 .. 2 pi
        // Due north gives pi, half the circle, so sector 4 of 8. Due south can give exactly 2 pi,
        // which would be sector 8, hence the min.
        const int sector = std::min(count - 1, int(angle / (2 * kPi) * count));
        const double d = dx * dx + dy * dy;
        if (d > farthest[std::size_t(sector)]) {
            farthest[std::size_t(sector)] = d;
            pick[std::size_t(sector)] = n;
        }
    }
    // A sector without nodes has no pick, so fewer than `count` landmarks may come back.
    for (std::uint32_t n : pick)
        if (n != kNoNode && std::find(chosen.begin(), chosen.end(), n) == chosen.end())
            chosen.push_back(n);
    return chosen;
}

// Costs from `origin` over the arcs (forward) or against them (backward).
void Costs(const RoadNetwork& net, std::uint32_t origin, RoutePreference preference, bool backward,
           std::vector<std::uint64_t>& cost)
{
    constexpr std::uint64_t inf = std::numeric_limits<std::uint64_t>::max();
    const bool byDistance = preference == RoutePreference::Distance;
    cost.assign(net.nodeCount(), inf);
    using Item = std::pair<std::uint64_t, std::uint32_t>;
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> queue;
    cost[origin] = 0;
    queue.push({0, origin});
    auto relax = [&](std::uint32_t n, std::uint64_t c) {
        if (c < cost[n]) {
            cost[n] = c;
            queue.push({c, n});
        }
    };
    while (!queue.empty()) {
        const auto [c, n] = queue.top();
        queue.pop();
        // An outdated entry: the node was queued again at a lower cost after this one.
        if (c != cost[n])
            continue;
        // Going from head to tail yields the cost from each node to the origin.
        if (backward) {
            for (const IncomingArc* a = net.incomingBegin(n); a != net.incomingEnd(n); ++a) {
                const NetworkArc& arc = net.arc(a->arc);
                relax(a->tail, c + (byDistance ? arc.distanceCost : arc.timeCost));
            }
        } else {
            for (const NetworkArc* a = net.arcsBegin(n); a != net.arcsEnd(n); ++a)
                relax(a->head, c + (byDistance ? a->distanceCost : a->timeCost));
        }
    }
}

} // namespace

void Landmarks::clear()
{
    count_ = 0;
    distance_.clear();
    time_.clear();
}

std::size_t Landmarks::memoryBytes() const
{
    return HeapBytes(distance_) + HeapBytes(time_);
}

void Landmarks::build(const RoadNetwork& net)
{
    clear();
    const std::vector<std::uint32_t> landmarks = ChooseLandmarks(net, kCount);
    count_ = static_cast<int>(landmarks.size());
    if (count_ == 0)
        return;
    const std::size_t stride = 2 * std::size_t(count_);
    distance_.assign(net.nodeCount() * stride, kUnreachable);
    time_.assign(net.nodeCount() * stride, kUnreachable);

    // One task per landmark, preference and direction; each writes its own column.
    const int tasks = count_ * 4;
    std::atomic<int> next{0};
    auto work = [&] {
        std::vector<std::uint64_t> cost;
        for (int t = next++; t < tasks; t = next++) {
            // Task 6, for example, is landmark 1, by distance (bit 0 clear) and backward (bit 1
            // set); with 8 landmarks it fills column 1 + 8 = 9.
            const int landmark = t / 4;
            const RoutePreference preference =
                (t & 1) ? RoutePreference::Time : RoutePreference::Distance;
            const bool backward = (t & 2) != 0;
            Costs(net, landmarks[std::size_t(landmark)], preference, backward, cost);
            auto& table = preference == RoutePreference::Distance ? distance_ : time_;
            const std::size_t column = std::size_t(landmark) + (backward ? std::size_t(count_) : 0);
            // The min turns the 64-bit infinity into kUnreachable; a cost too large for 32 bits
            // ends up there as well.
            for (std::size_t n = 0; n < cost.size(); ++n)
                table[n * stride + column] =
                    static_cast<std::uint32_t>(std::min<std::uint64_t>(cost[n], kUnreachable));
        }
    };
    // hardware_concurrency() may return 0. The calling thread takes tasks too, so the pool holds
    // one thread fewer.
    const unsigned threads = std::clamp<unsigned>(std::thread::hardware_concurrency(), 1, 4);
    std::vector<std::thread> pool;
    for (unsigned i = 1; i < threads; ++i)
        pool.emplace_back(work);
    work();
    // The workers use locals of this method by reference, so it must not return before they end.
    for (auto& t : pool)
        t.join();
}

} // namespace kelda
