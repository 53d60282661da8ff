#pragma once

// A plain Dijkstra over a graph of its own, read straight from one sheet's road graph, kept apart
// from the engine's network and router so that it can check both: an edge is as long as the
// longer of its drawn geometry and its stored length, runs at its stored speed (or its class's)
// and may be driven the ways its one-way flags allow. When time is minimised every way through a
// node pays its turn penalty, so that search keeps one state per arc arrived by.

#include "keldamap/navigation/RoadNetwork.h"
#include "keldamap/navigation/TurnClassifier.h"
#include "keldamap/navigation/TurnCost.h"
#include "sheet/GeoMath.h"
#include "sheet/SheetBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iterator>
#include <limits>
#include <queue>
#include <utility>
#include <vector>

namespace kelda::testing {

class ReferenceGraph
{
public:
    static constexpr std::uint64_t kUnreachable = std::numeric_limits<std::uint64_t>::max();

    explicit ReferenceGraph(const RoadGraphSheet& sheet)
        : sheet_(sheet), out_(sheet.nodes.size()), edgesAt_(sheet.nodes.size())
    {
        for (std::uint32_t i = 0; i < sheet.edges.size(); ++i) {
            const RoadEdge& e = sheet.edges[i];
            const bool closed = (e.flags & kOneWayForward) && (e.flags & kOneWayBackward);
            if (!IsRoadClass(e.roadClass) || closed || e.from >= sheet.nodes.size() ||
                e.to >= sheet.nodes.size())
                continue;
            std::vector<GeoPoint> line{sheet.nodes[e.from].position};
            for (std::uint32_t k = 0; k < e.shapeCount; ++k)
                line.push_back(sheet.shapes[e.firstShape + k]);
            line.push_back(sheet.nodes[e.to].position);
            double drawn = 0;
            for (std::size_t k = 1; k < line.size(); ++k)
                drawn += DistanceMetres(line[k - 1], line[k]);
            const double metres = std::max(drawn, e.lengthDecimetres / 10.0);
            const double kmh = e.speedKmh ? std::min<double>(e.speedKmh, 250)
                                          : SheetBuilder::DefaultSpeedKmh(e.roadClass);
            Arc arc{0,
                    i,
                    false,
                    static_cast<std::uint64_t>(std::llround(metres * 100)),
                    static_cast<std::uint64_t>(std::llround(metres * 3600 / kmh)),
                    0,
                    0};
            const double fromEnd = ArmBearing(line.begin(), line.end());
            const double toEnd = ArmBearing(line.rbegin(), line.rend());
            if (!(e.flags & kOneWayBackward)) {
                arc.head = e.to;
                arc.leave = fromEnd;
                arc.arrive = toEnd + 180;
                out_[e.from].push_back(static_cast<std::uint32_t>(arcs_.size()));
                arcs_.push_back(arc);
            }
            if (!(e.flags & kOneWayForward)) {
                arc.head = e.from;
                arc.reversed = true;
                arc.leave = toEnd;
                arc.arrive = fromEnd + 180;
                out_[e.to].push_back(static_cast<std::uint32_t>(arcs_.size()));
                arcs_.push_back(arc);
            }
            edgesAt_[e.from].push_back(i);
            if (e.to != e.from)
                edgesAt_[e.to].push_back(i);
        }
    }

    std::size_t nodeCount() const { return out_.size(); }
    GeoPoint node(std::uint32_t n) const { return sheet_.nodes[n].position; }

    // Least cost from node `from` to node `to` of the sheet, kUnreachable when there is no way.
    // A state is an arc arrived by; the start has a state of its own and pays no turn.
    std::uint64_t cost(std::uint32_t from, std::uint32_t to, RoutePreference preference) const
    {
        const bool byTime = preference == RoutePreference::Time;
        const auto start = static_cast<std::uint32_t>(arcs_.size());
        std::vector<std::uint64_t> cost(arcs_.size() + 1, kUnreachable);
        using Item = std::pair<std::uint64_t, std::uint32_t>;
        std::priority_queue<Item, std::vector<Item>, std::greater<Item>> queue;
        cost[start] = 0;
        queue.push({0, start});
        while (!queue.empty()) {
            const auto [c, state] = queue.top();
            queue.pop();
            if (c != cost[state])
                continue;
            const std::uint32_t n = state == start ? from : arcs_[state].head;
            if (n == to)
                return c;
            for (std::uint32_t next : out_[n]) {
                const Arc& a = arcs_[next];
                std::uint64_t total = c + (byTime ? a.milliseconds : a.centimetres);
                if (byTime && state != start)
                    total += turnPenalty(n, arcs_[state], a);
                if (total < cost[next]) {
                    cost[next] = total;
                    queue.push({total, next});
                }
            }
        }
        return kUnreachable;
    }

private:
    struct Arc
    {
        std::uint32_t head;
        std::uint32_t edge;
        bool reversed;
        std::uint64_t centimetres;
        std::uint64_t milliseconds;
        double leave;  // compass bearing leaving its tail
        double arrive; // and arriving at its head
    };

    // Bearing from the first point of a line to where it is kJunctionArmMetres along (or its end).
    template <typename It> static double ArmBearing(It begin, It end)
    {
        double walked = 0;
        It far = std::next(begin);
        for (It p = std::next(begin); p != end; ++p) {
            far = p;
            walked += DistanceMetres(*std::prev(p), *p);
            if (walked >= kJunctionArmMetres)
                break;
        }
        return BearingDegrees(*begin, *far);
    }

    std::uint64_t turnPenalty(std::uint32_t node, const Arc& in, const Arc& out) const
    {
        TurnSituation t;
        t.turn = TurnDegrees(in.arrive, out.leave);
        t.turnsBack = in.edge == out.edge && in.reversed != out.reversed;
        t.junction = edgesAt_[node].size() >= 3;
        t.in = sheet_.edges[in.edge].roadClass;
        t.out = sheet_.edges[out.edge].roadClass;
        for (std::uint32_t e : edgesAt_[node]) {
            const FeatureClass c = sheet_.edges[e].roadClass;
            if (e != in.edge && e != out.edge && BiggerRoad(c, t.biggestOther))
                t.biggestOther = c;
        }
        return TurnPenaltyMs(t);
    }

    const RoadGraphSheet& sheet_;
    std::vector<Arc> arcs_;
    std::vector<std::vector<std::uint32_t>> out_;     // the arcs leaving each node
    std::vector<std::vector<std::uint32_t>> edgesAt_; // the road edges meeting at each node
};

} // namespace kelda::testing
