/*
 * Runs two Dijkstra searches in turn and joins them into one path of input edges. run() seeds both
 * sides, expands them alternately while noting the cheapest node both have reached, then follows
 * the parent links from that node to either end and unpacks the steps. Both searches share one
 * State per node, index 0 for the forward and 1 for the backward one. States are reset when first
 * touched, so a query pays for the nodes it meets and not for the whole graph.
 */
#include "keldamap/navigation/HierarchyQuery.h"

#include <algorithm>
#include <functional>
#include <limits>

namespace kelda {
namespace {

constexpr std::uint64_t kUnreached = std::numeric_limits<std::uint64_t>::max();
constexpr std::uint32_t kNone = 0xFFFFFFFFu;

} // namespace

HierarchyQuery::State& HierarchyQuery::touch(std::uint32_t node)
{
    State& s = state_[node];
    // A state with another stamp still holds the costs of an earlier query, so a node has to pass
    // through here before its costs are written.
    if (s.stamp != query_)
        s = {{kUnreached, kUnreached}, {kNone, kNone}, {0, 0}, {0, 0}, query_};
    return s;
}

bool HierarchyQuery::run(const ContractionHierarchy& hierarchy, const std::vector<Seed>& sources,
                         const std::vector<Seed>& targets, Result& out)
{
    settled_ = 0;
    const std::uint32_t n = hierarchy.nodeCount();
    if (state_.size() != n) {
        state_.assign(n, State{});
        query_ = 0;
    }
    // When the counter wraps to 0, stamps from long ago could match again, so they are all cleared
    // and counting restarts at 1; 0 marks a state no query has touched.
    if (++query_ == 0) {
        for (State& s : state_)
            s.stamp = 0;
        query_ = 1;
    }
    std::uint64_t best = kUnreached;
    std::uint32_t meet = kNone;
    auto met = [&](std::uint32_t node, const State& s) {
        // Both costs are tested first, because adding to kUnreached would wrap round to a small
        // sum.
        if (s.cost[0] != kUnreached && s.cost[1] != kUnreached && s.cost[0] + s.cost[1] < best) {
            best = s.cost[0] + s.cost[1];
            meet = node;
        }
    };
    auto push = [&](int side, std::uint32_t node, std::uint64_t cost) {
        heap_[side].push_back({cost, node});
        std::push_heap(heap_[side].begin(), heap_[side].end(), std::greater<Entry>());
    };

    const std::vector<Seed>* seeds[2] = {&sources, &targets};
    for (int side = 0; side < 2; ++side) {
        heap_[side].clear();
        for (std::size_t i = 0; i < seeds[side]->size(); ++i) {
            const Seed& seed = (*seeds[side])[i];
            if (seed.node >= n)
                continue;
            State& s = touch(seed.node);
            // Of several seeds on one node the cheapest counts, and the first of equals.
            if (seed.cost < s.cost[side]) {
                s.cost[side] = seed.cost;
                s.seed[side] = static_cast<std::uint32_t>(i);
                push(side, seed.node, seed.cost);
                met(seed.node, s);
            }
        }
    }

    int side = 0;
    while (true) {
        for (int s = 0; s < 2; ++s)
            if (!heap_[s].empty() && heap_[s].front().key >= best)
                heap_[s].clear(); // nothing that search has left can improve on the best
        if (heap_[0].empty() && heap_[1].empty())
            break;
        if (heap_[side].empty())
            side = 1 - side;
        auto& heap = heap_[side];
        std::pop_heap(heap.begin(), heap.end(), std::greater<Entry>());
        const Entry top = heap.back();
        heap.pop_back();
        // Read without touch(): what lies on a heap was stamped by this query when it was pushed.
        State& here = state_[top.node];
        if (top.key != here.cost[side])
            continue; // superseded by a cheaper way to the node
        ++settled_;
        // Forwards a node is entered from above by its down edges, backwards by its up edges;
        // the other kind leads on.
        const bool forward = side == 0;
        const HierarchyEdge* inBegin =
            forward ? hierarchy.downBegin(top.node) : hierarchy.upBegin(top.node);
        const HierarchyEdge* inEnd =
            forward ? hierarchy.downEnd(top.node) : hierarchy.upEnd(top.node);
        // A node popped at 50 stalls when a neighbour above stands at 30 with an edge of 15 to it,
        // as 45 < 50. The neighbours are not touched here, hence the test of the stamp.
        const bool stalled = std::any_of(inBegin, inEnd, [&](const HierarchyEdge& e) {
            const State& above = state_[e.node];
            return above.stamp == query_ && above.cost[side] != kUnreached &&
                   above.cost[side] + e.cost < top.key;
        });
        if (!stalled) {
            const HierarchyEdge* begin =
                forward ? hierarchy.upBegin(top.node) : hierarchy.downBegin(top.node);
            const HierarchyEdge* end =
                forward ? hierarchy.upEnd(top.node) : hierarchy.downEnd(top.node);
            for (const HierarchyEdge* e = begin; e != end; ++e) {
                const std::uint64_t next = top.key + e->cost;
                State& s = touch(e->node);
                if (next < s.cost[side]) {
                    s.cost[side] = next;
                    s.parent[side] = top.node;
                    s.via[side] = e->via;
                    push(side, e->node, next);
                    met(e->node, s);
                }
            }
        }
        side = 1 - side;
    }
    // `out` is left as it was when no path exists.
    if (meet == kNone)
        return false;

    // The forward half from the meeting node back to its seed, then the backward half on.
    struct Step
    {
        std::uint32_t tail, head, via;
    };
    std::vector<Step> steps;
    std::uint32_t node = meet;
    // A seed node reached more cheaply from another seed has a parent, so the walk goes on to the
    // seed the path really starts from.
    while (state_[node].parent[0] != kNone) {
        const State& s = state_[node];
        steps.push_back({s.parent[0], node, s.via[0]});
        node = s.parent[0];
    }
    out.source = state_[node].seed[0];
    out.first = node;
    std::reverse(steps.begin(), steps.end());
    node = meet;
    while (state_[node].parent[1] != kNone) {
        const State& s = state_[node];
        steps.push_back({node, s.parent[1], s.via[1]});
        node = s.parent[1];
    }
    out.target = state_[node].seed[1];
    out.ids.clear();
    // The steps are in travel order by now, so the ids come out in that order too. If a source and
    // a target meet on the same node there are no steps and `ids` stays empty.
    for (const Step& step : steps)
        hierarchy.unpack(step.tail, step.head, step.via, out.ids);
    out.cost = best;
    return true;
}

} // namespace kelda
