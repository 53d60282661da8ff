/*
 * Turns a road network into two weighted graphs, has both contracted, and answers route searches
 * on the result. A search first seeds its query with the endpoints, then unpacks the arc ids the
 * query returns into network arcs. Distance seeds match the endpoints one to one, while time seeds
 * fan out over the arcs at each endpoint and are traced back through endpointOf_. The seed lists
 * and the result are members reused from search to search, so one HierarchySearch serves one
 * search at a time.
 */
#include "keldamap/navigation/RouteHierarchy.h"

#include <limits>
#include <thread>

namespace kelda {

std::vector<HierarchyInput> DistanceGraph(const RoadNetwork& network)
{
    std::vector<HierarchyInput> edges;
    edges.reserve(network.arcCount());
    for (std::uint32_t tail = 0; tail < network.nodeCount(); ++tail)
        for (const NetworkArc* a = network.arcsBegin(tail); a != network.arcsEnd(tail); ++a)
            edges.push_back({tail, a->head, a->distanceCost, network.arcIndex(*a)});
    return edges;
}

std::vector<HierarchyInput> TimeGraph(const RoadNetwork& network)
{
    std::vector<HierarchyInput> edges;
    for (std::uint32_t in = 0; in < network.arcCount(); ++in) {
        const NetworkArc& a = network.arc(in);
        for (const NetworkArc* b = network.arcsBegin(a.head); b != network.arcsEnd(a.head); ++b) {
            const std::uint32_t out = network.arcIndex(*b);
            // The cost covers the turn and the arc entered, not the arc left. With a turn of 50
            // from arc 4 into arc 9, which takes 300, the edge is {4, 9, 350, 9}. The time of a
            // path's first arc is therefore in no edge and has to come with the seed.
            edges.push_back({in, out, b->timeCost + network.turnCost(a, *b), out});
        }
    }
    return edges;
}

void RouteHierarchy::build(const RoadNetwork& network, const std::atomic<bool>* cancel)
{
    // The two builds only read the network and each writes its own member, so they need no lock.
    // The join must come before distance is looked at below.
    std::thread byDistance([&] {
        distance.build(static_cast<std::uint32_t>(network.nodeCount()), DistanceGraph(network),
                       cancel);
    });
    time.build(static_cast<std::uint32_t>(network.arcCount()), TimeGraph(network), cancel);
    byDistance.join();
    // One build may finish before the cancel reaches the other; clearing both keeps a half-built
    // pair from being searched.
    if (distance.empty() || time.empty()) {
        distance.clear();
        time.clear();
    }
}

bool RouteHierarchy::fits(const RoadNetwork& network) const
{
    // Only the node counts are compared, so a network of the same size with other costs also
    // passes.
    return network.nodeCount() > 0 && distance.nodeCount() == network.nodeCount() &&
           time.nodeCount() == network.arcCount();
}

bool HierarchySearch::search(const std::vector<Router::Endpoint>& sources,
                             const std::vector<Router::Endpoint>& targets,
                             RoutePreference preference, Router::Path& out)
{
    for (int side = 0; side < 2; ++side) {
        seeds_[side].clear();
        endpointOf_[side].clear();
    }
    const bool found = preference == RoutePreference::Distance
                           ? searchDistance(sources, targets, out)
                           : searchTime(sources, targets, out);
    settled_ =
        (preference == RoutePreference::Distance ? distanceQuery_ : timeQuery_).lastSettled();
    return found;
}

bool HierarchySearch::searchDistance(const std::vector<Router::Endpoint>& sources,
                                     const std::vector<Router::Endpoint>& targets,
                                     Router::Path& out)
{
    const std::vector<Router::Endpoint>* ends[2] = {&sources, &targets};
    // Each endpoint gives one seed in the same order, so the seed index in the result is also the
    // index into sources or targets.
    for (int side = 0; side < 2; ++side)
        for (const Router::Endpoint& e : *ends[side])
            seeds_[side].push_back({e.node, e.cost});
    if (!distanceQuery_.run(hierarchy_.distance, seeds_[0], seeds_[1], result_))
        return false;
    out.arcs.clear();
    for (std::uint32_t arc : result_.ids)
        out.arcs.push_back(&network_.arc(arc));
    out.source = result_.source;
    out.target = result_.target;
    out.firstNode = sources[out.source].node;
    out.cost = result_.cost;
    return true;
}

bool HierarchySearch::searchTime(const std::vector<Router::Endpoint>& sources,
                                 const std::vector<Router::Endpoint>& targets, Router::Path& out)
{
    const std::size_t nodes = network_.nodeCount(), arcs = network_.arcCount();
    auto usable = [&](const Router::Endpoint& e) {
        return e.node < nodes && (e.arc == kNoArc || e.arc < arcs);
    };
    // An endpoint without an arc has no direction to turn from or to, so its turn costs nothing.
    auto turn = [&](std::uint32_t in, std::uint32_t outArc) -> std::uint64_t {
        return in == kNoArc || outArc == kNoArc
                   ? 0
                   : network_.turnCost(network_.arc(in), network_.arc(outArc));
    };
    // A source is left by each arc from its node, a target reached by each arc into its node.
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const Router::Endpoint& s = sources[i];
        if (!usable(s))
            continue;
        for (const NetworkArc* b = network_.arcsBegin(s.node); b != network_.arcsEnd(s.node); ++b) {
            const std::uint32_t arc = network_.arcIndex(*b);
            // The seed already includes the time along the first arc. A source cost of 100, a turn
            // of 20 and an arc of 300 give 420.
            seeds_[0].push_back({arc, s.cost + turn(s.arc, arc) + b->timeCost});
            endpointOf_[0].push_back(i);
        }
    }
    for (std::size_t i = 0; i < targets.size(); ++i) {
        const Router::Endpoint& t = targets[i];
        if (!usable(t))
            continue;
        for (const IncomingArc* a = network_.incomingBegin(t.node);
             a != network_.incomingEnd(t.node); ++a) {
            // No arc time is added here: the edge or source seed that leads into this arc has
            // already paid it.
            seeds_[1].push_back({a->arc, turn(a->arc, t.arc) + t.cost});
            endpointOf_[1].push_back(i);
        }
    }

    // The source itself may be a target: the way there takes no arc at all.
    std::uint64_t best = std::numeric_limits<std::uint64_t>::max();
    for (std::size_t i = 0; i < sources.size(); ++i)
        for (std::size_t j = 0; j < targets.size(); ++j) {
            const Router::Endpoint &s = sources[i], &t = targets[j];
            if (!usable(s) || !usable(t) || s.node != t.node)
                continue;
            const std::uint64_t cost = s.cost + turn(s.arc, t.arc) + t.cost;
            // The strict comparison keeps the first pair when several cost the same.
            if (cost < best) {
                best = cost;
                out.arcs.clear();
                out.source = i;
                out.target = j;
                out.firstNode = s.node;
                out.cost = cost;
            }
        }
    // Every seeded path takes at least one arc, which is why the case above is worked out apart.
    // At equal cost the path without arcs stays.
    if (timeQuery_.run(hierarchy_.time, seeds_[0], seeds_[1], result_) && result_.cost < best) {
        out.arcs.clear();
        // The ids name the arcs entered after the first one, so that one is put in front: first 4
        // with ids 9 and 12 gives arcs 4, 9, 12.
        out.arcs.push_back(&network_.arc(result_.first));
        for (std::uint32_t arc : result_.ids)
            out.arcs.push_back(&network_.arc(arc));
        // Seeds outnumber endpoints here. If source 0 has three outgoing arcs and source 1 has
        // two, seeds 0 to 2 lead back to source 0 and seeds 3 and 4 to source 1.
        out.source = endpointOf_[0][result_.source];
        out.target = endpointOf_[1][result_.target];
        out.firstNode = sources[out.source].node;
        out.cost = result_.cost;
        best = result_.cost;
    }
    return best != std::numeric_limits<std::uint64_t>::max();
}

} // namespace kelda
