/*
 * Runs one sheet through the engine's network and through a separate reference graph, then
 * compares searches between random node pairs. The two may number their nodes differently, so
 * pairs are drawn in sheet numbering and carried over to the network by position. A returned path
 * is not taken at its word: its arcs are walked and their costs added up again before it counts as
 * agreeing.
 */
#include "keldamap/navigation/testing/ReferenceCheck.h"

#include "keldamap/navigation/Landmarks.h"
#include "keldamap/navigation/RouteHierarchy.h"
#include "keldamap/navigation/Router.h"
#include "keldamap/navigation/testing/ReferenceDijkstra.h"

#include <random>
#include <unordered_map>

namespace kelda::testing {

ReferenceComparison CompareWithReference(const RoadGraphSheet& sheet, int pairs, std::uint32_t seed,
                                         bool withHierarchy)
{
    ReferenceComparison result;
    // An empty sheet has no node to draw, and the upper bound nodeCount() - 1 below would wrap
    // round.
    if (sheet.nodes.empty())
        return result;
    RoadNetwork net;
    net.build({std::make_shared<const RoadGraphSheet>(sheet)});
    Landmarks landmarks;
    landmarks.build(net);
    RouteHierarchy hierarchy;
    if (withHierarchy)
        hierarchy.build(net);
    const ReferenceGraph reference(sheet);
    auto key = [](GeoPoint p) {
        // Going through uint32 keeps a negative latitude from sign-extending over the longitude
        // half.
        return (std::uint64_t(std::uint32_t(p.lon)) << 32) | std::uint32_t(p.lat);
    };
    std::unordered_map<std::uint64_t, std::uint32_t> networkNode;
    // emplace keeps the first node found at a position, so nodes that share coordinates map to one
    // network node.
    for (std::uint32_t n = 0; n < net.nodeCount(); ++n)
        networkNode.emplace(key(net.node(n)), n);

    Router plain(net), guided(net, &landmarks), contracted(net, nullptr, &hierarchy);
    std::mt19937 rng(seed);
    std::uniform_int_distribution<std::uint32_t> pick(
        0, static_cast<std::uint32_t>(reference.nodeCount() - 1));
    for (int i = 0; i < pairs; ++i) {
        const std::uint32_t a = pick(rng), z = pick(rng);
        const auto from = networkNode.find(key(reference.node(a)));
        const auto to = networkNode.find(key(reference.node(z)));
        if (from == networkNode.end() || to == networkNode.end())
            continue; // a node no road uses
        for (RoutePreference p : {RoutePreference::Distance, RoutePreference::Time}) {
            const std::uint64_t expected = reference.cost(a, z, p);
            for (Router* router : {&plain, &guided, &contracted}) {
                if (router == &contracted && !withHierarchy)
                    continue;
                Router::Path path;
                const bool found = router->search({{from->second, 0}}, {{to->second, 0}}, p,
                                                  reference.node(a), reference.node(z), path);
                std::uint64_t sum = 0;
                std::uint32_t at = from->second;
                bool chained = true;
                // The first arc has no predecessor and so pays no turn, as in the reference
                // search.
                const NetworkArc* last = nullptr;
                for (const NetworkArc* arc : path.arcs) {
                    // An arc continues the path when it lies in the range of arcs leaving the node
                    // reached so far.
                    chained = chained && arc >= net.arcsBegin(at) && arc < net.arcsEnd(at);
                    if (p == RoutePreference::Distance)
                        sum += arc->distanceCost;
                    else
                        sum += arc->timeCost + (last ? net.turnCost(*last, *arc) : 0);
                    at = arc->head;
                    last = arc;
                }
                // A found path must match the reference cost, be chained, end at the target and
                // add up to its own cost; finding none is right when the reference finds none
                // either.
                const bool agrees =
                    found ? expected == path.cost && chained && at == to->second && sum == path.cost
                          : expected == ReferenceGraph::kUnreachable;
                ++result.compared;
                if (!agrees && result.mismatches++ == 0)
                    result.firstMismatch =
                        std::string(router == &plain    ? "plain "
                                    : router == &guided ? "landmarks "
                                                        : "hierarchy ") +
                        std::to_string(a) + " -> " + std::to_string(z) +
                        (p == RoutePreference::Distance ? " distance " : " time ") +
                        std::to_string(found ? path.cost : 0) + " vs " + std::to_string(expected);
            }
        }
    }
    return result;
}

} // namespace kelda::testing
