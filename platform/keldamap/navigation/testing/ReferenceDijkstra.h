#pragma once

// A plain Dijkstra over a graph of its own, read straight from one sheet's road graph, kept apart
// from the engine's network and router so that it can check both: an edge is as long as the
// longer of its drawn geometry and its stored length, runs at its stored speed (or its class's)
// and may be driven the ways its one-way flags allow.

#include "keldamap/navigation/RoadNetwork.h"
#include "keldamap/sheet/GeoMath.h"
#include "keldamap/sheet/SheetBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <queue>
#include <utility>
#include <vector>

namespace kelda::testing {

class ReferenceGraph
{
public:
    static constexpr std::uint64_t kUnreachable = std::numeric_limits<std::uint64_t>::max();

    explicit ReferenceGraph(const RoadGraphSheet& sheet) : sheet_(sheet), out_(sheet.nodes.size())
    {
        for (const RoadEdge& e : sheet.edges) {
            if (!IsRoadClass(e.roadClass) || e.from >= sheet.nodes.size() ||
                e.to >= sheet.nodes.size())
                continue;
            double drawn = 0;
            GeoPoint at = sheet.nodes[e.from].position;
            for (std::uint32_t i = 0; i < e.shapeCount; ++i) {
                drawn += DistanceMetres(at, sheet.shapes[e.firstShape + i]);
                at = sheet.shapes[e.firstShape + i];
            }
            drawn += DistanceMetres(at, sheet.nodes[e.to].position);
            const double metres = std::max(drawn, e.lengthDecimetres / 10.0);
            const double kmh = e.speedKmh ? std::min<double>(e.speedKmh, 250)
                                          : SheetBuilder::DefaultSpeedKmh(e.roadClass);
            const Arc arc{0, static_cast<std::uint64_t>(std::llround(metres * 100)),
                          static_cast<std::uint64_t>(std::llround(metres * 3600 / kmh))};
            if (!(e.flags & kOneWayBackward))
                out_[e.from].push_back({e.to, arc.centimetres, arc.milliseconds});
            if (!(e.flags & kOneWayForward))
                out_[e.to].push_back({e.from, arc.centimetres, arc.milliseconds});
        }
    }

    std::size_t nodeCount() const { return out_.size(); }
    GeoPoint node(std::uint32_t n) const { return sheet_.nodes[n].position; }

    // Least cost from node `from` to node `to` of the sheet, kUnreachable when there is no way.
    std::uint64_t cost(std::uint32_t from, std::uint32_t to, RoutePreference preference) const
    {
        std::vector<std::uint64_t> cost(out_.size(), kUnreachable);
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
            for (const Arc& a : out_[n]) {
                const std::uint64_t next =
                    c + (preference == RoutePreference::Distance ? a.centimetres : a.milliseconds);
                if (next < cost[a.head]) {
                    cost[a.head] = next;
                    queue.push({next, a.head});
                }
            }
        }
        return kUnreachable;
    }

private:
    struct Arc
    {
        std::uint32_t head;
        std::uint64_t centimetres;
        std::uint64_t milliseconds;
    };
    const RoadGraphSheet& sheet_;
    std::vector<std::vector<Arc>> out_;
};

} // namespace kelda::testing
