#pragma once

// A plain Dijkstra over the network's arcs, kept apart from the router so it can check it.

#include "keldamap/navigation/RoadNetwork.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <queue>
#include <utility>
#include <vector>

namespace kelda::testing {

// Least cost from `from` to `to`, max() when unreachable.
inline std::uint64_t ReferenceCost(const RoadNetwork& net, std::uint32_t from, std::uint32_t to,
                                   RoutePreference preference)
{
    constexpr std::uint64_t inf = std::numeric_limits<std::uint64_t>::max();
    std::vector<std::uint64_t> cost(net.nodeCount(), inf);
    using Item = std::pair<std::uint64_t, std::uint32_t>;
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> queue;
    cost[from] = 0;
    queue.push({0, from});
    while (!queue.empty()) {
        const auto [c, n] = queue.top();
        queue.pop();
        if (c != cost[n])
            continue;
        if (n == to)
            return c;
        for (const NetworkArc* a = net.arcsBegin(n); a != net.arcsEnd(n); ++a) {
            const std::uint64_t next =
                c + (preference == RoutePreference::Distance ? a->distanceCost : a->timeCost);
            if (next < cost[a->head]) {
                cost[a->head] = next;
                queue.push({next, a->head});
            }
        }
    }
    return inf;
}

} // namespace kelda::testing
