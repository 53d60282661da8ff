/*
 * Checks that routing over a prepared hierarchy finds the same costs as a plain search over the
 * road network. The bare hierarchy is held against a small Dijkstra written here; the router and
 * the stop planner run with and without the hierarchy on the same seeded random trips. The tests
 * on the shared pair of grids only read it, and it is built on first use. One test hands a router
 * the hierarchy of another network, and the last lets a planner prepare its own.
 */
#include "TestNetworks.h"
#include "keldamap/navigation/RouteHierarchy.h"
#include "keldamap/navigation/RoutePlanner.h"
#include "keldamap/navigation/testing/GridGraph.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <queue>
#include <random>

using namespace kelda;
using namespace kelda::testing;

namespace {

// A street grid with one-way streets and missing blocks, and far from it a small grid of its own
// that no road reaches.
// A sheet the test keeps alive itself, handed to the network without ownership.
std::shared_ptr<const RoadGraphSheet> Unowned(const RoadGraphSheet& sheet)
{
    // The aliasing constructor with an empty owner gives a pointer without a control block, so
    // nothing is counted or freed. The sheet must outlive every network that holds such a pointer.
    return std::shared_ptr<const RoadGraphSheet>(std::shared_ptr<void>(), &sheet);
}

// The sheets are declared ahead of the network and the hierarchy, so they are built before them
// and destroyed after them, as the unowned pointers need.
struct TwoGrids
{
    RoadGraphSheet main = MakeGridGraph(24, 24, 150, 7);
    RoadGraphSheet island = MakeGridGraph(4, 4, 150, 8);
    RoadNetwork network;
    RouteHierarchy hierarchy;

    TwoGrids()
    {
        island.id = {1, 2};
        for (RoadNode& n : island.nodes)
            n.position.lon += 10000000;
        network.build({Unowned(main), Unowned(island)});
        hierarchy.build(network);
    }
    static const TwoGrids& Shared()
    {
        static const TwoGrids grids;
        return grids;
    }

    RoadPosition randomPosition(std::mt19937& rng) const
    {
        std::uniform_int_distribution<std::uint32_t> edge(
            0, static_cast<std::uint32_t>(network.edgeCount() - 1));
        std::uniform_real_distribution<double> share(0, 1);
        RoadPosition p;
        p.edge = edge(rng);
        // Mostly inside the edge, now and then on one of its ends.
        const double s = share(rng);
        // A draw below 0.1 gives one end, above 0.9 the other, and anything between leads to a
        // second draw. On a 150 m edge, 0.05 gives 0 m, 0.95 gives 150 m, and 0.5 followed by 0.3
        // gives 45 m.
        p.offsetM = network.edge(p.edge).geometryM * (s < 0.1 ? 0 : s > 0.9 ? 1 : share(rng));
        p.point = network.pointAlong(p.edge, p.offsetM);
        return p;
    }
};

// Least costs from one node over the input edges, by a plain Dijkstra.
std::vector<std::uint64_t> CostsFrom(std::uint32_t source, std::uint32_t nodes,
                                     const std::vector<HierarchyInput>& edges)
{
    std::vector<std::vector<const HierarchyInput*>> out(nodes);
    for (const HierarchyInput& e : edges)
        out[e.tail].push_back(&e);
    // All bits set marks a node not reached yet, and the caller tests for it. Nothing is ever
    // added to it, because only nodes with a found cost enter the queue.
    std::vector<std::uint64_t> cost(nodes, ~std::uint64_t(0));
    using Item = std::pair<std::uint64_t, std::uint32_t>;
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> queue;
    cost[source] = 0;
    queue.push({0, source});
    while (!queue.empty()) {
        const auto [c, n] = queue.top();
        queue.pop();
        // A node is queued again each time its cost drops, and the older entries stay behind.
        // Queued at 9 and then at 5, it is expanded at 5, and the entry with 9 is skipped here.
        if (c != cost[n])
            continue;
        for (const HierarchyInput* e : out[n])
            if (c + e->cost < cost[e->head]) {
                cost[e->head] = c + e->cost;
                queue.push({cost[e->head], e->head});
            }
    }
    return cost;
}

TEST(ContractionHierarchy, AnswersEveryPairExactly)
{
    // A dense middle that stays partly uncontracted, sparse nodes round it, parallel edges, loops,
    // zero costs and a node nothing reaches.
    constexpr std::uint32_t kDense = 100, kNodes = 240;
    std::mt19937 rng(11);
    // any() stops at node 238, so no edge leads to node 239; its one edge, added last, goes out to
    // node 0. The sources are multiples of 12, so target 239 must come back as not found from each
    // of them.
    std::uniform_int_distribution<std::uint32_t> dense(0, kDense - 1), any(0, kNodes - 2);
    std::uniform_int_distribution<std::uint32_t> cost(0, 50);
    std::vector<HierarchyInput> edges;
    auto add = [&](std::uint32_t a, std::uint32_t b) {
        // The id is the edge's own index in the list, which is why the check below can look it up
        // as edges[id].
        edges.push_back({a, b, cost(rng), static_cast<std::uint32_t>(edges.size())});
    };
    for (int i = 0; i < 12000; ++i)
        add(dense(rng), dense(rng));
    for (std::uint32_t n = kDense; n + 1 < kNodes; ++n)
        for (int i = 0; i < 2; ++i) {
            add(n, any(rng));
            add(any(rng), n);
        }
    add(kNodes - 1, 0);
    ContractionHierarchy h;
    h.build(kNodes, edges);
    // One query object serves all 4800 pairs, 20 sources by 240 targets, so anything left over
    // from an earlier search would show as a wrong answer later.
    HierarchyQuery query;
    for (std::uint32_t from = 0; from < kNodes; from += 12) {
        const std::vector<std::uint64_t> expected = CostsFrom(from, kNodes, edges);
        for (std::uint32_t to = 0; to < kNodes; ++to) {
            HierarchyQuery::Result r;
            const bool found = query.run(h, {{from, 0}}, {{to, 0}}, r);
            ASSERT_EQ(found, expected[to] != ~std::uint64_t(0)) << from << " -> " << to;
            if (!found)
                continue;
            ASSERT_EQ(r.cost, expected[to]) << from << " -> " << to;
            // The unpacked edges chain from one end to the other and add up to the cost.
            std::uint32_t at = from;
            std::uint64_t sum = 0;
            for (std::uint32_t id : r.ids) {
                ASSERT_EQ(edges[id].tail, at);
                at = edges[id].head;
                sum += edges[id].cost;
            }
            EXPECT_EQ(at, to);
            EXPECT_EQ(sum, r.cost);
        }
    }
}

TEST(HierarchyRouter, LegsCostExactlyWhatThePlainSearchFinds)
{
    const TwoGrids& g = TwoGrids::Shared();
    ASSERT_TRUE(g.hierarchy.fits(g.network));
    Router plain(g.network), contracted(g.network, nullptr, &g.hierarchy);
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> course(0, 360);
    int found = 0, unreachable = 0;
    for (int i = 0; i < 300; ++i) {
        const RoadPosition from = g.randomPosition(rng), to = g.randomPosition(rng);
        // Now and then the vehicle's heading counts, or must be kept.
        const double heading = i % 3 == 0 ? course(rng) : std::nan("");
        // A multiple of 6 is also one of 3, so a heading that must be kept is always a real
        // number. Trip 3 has a heading only, trip 6 has both, and trip 4 passes NaN for none.
        const bool keep = i % 6 == 0;
        for (RoutePreference p : {RoutePreference::Distance, RoutePreference::Time}) {
            RouteLeg expected, leg;
            const bool ok = plain.route(from, to, p, expected, heading, keep);
            ASSERT_EQ(contracted.route(from, to, p, leg, heading, keep), ok) << i;
            if (!ok) {
                ++unreachable;
                continue;
            }
            ++found;
            EXPECT_EQ(leg.cost, expected.cost) << i;
            ASSERT_EQ(leg.pieces.size(), leg.junctions.size());
            // A leg is one chain of pieces: each starts where the one before ended.
            for (std::size_t k = 1; k < leg.pieces.size(); ++k) {
                const LegPiece &a = leg.pieces[k - 1], &b = leg.pieces[k];
                const NetworkEdge &ea = g.network.edge(a.edge), &eb = g.network.edge(b.edge);
                // A piece that ends at offset 0 was driven backwards and leaves its edge at from;
                // any other leaves at to. Only the ends between two pieces are looked at, so a
                // start or goal in the middle of an edge does not come into it.
                const std::uint32_t end = a.toM == 0 ? ea.from : ea.to;
                const std::uint32_t start = b.fromM == 0 ? eb.from : eb.to;
                EXPECT_EQ(end, start) << i;
                EXPECT_EQ(leg.junctions[k - 1], end) << i;
            }
        }
    }
    // The counts run over 300 trips times 2 preferences, so one trip can count twice. Both bounds
    // are needed to show that found and unreachable trips were really compared.
    EXPECT_GT(found, 300);
    EXPECT_GT(unreachable, 10); // into and out of the island
}

TEST(HierarchyRouter, PlansThroughViaPointsLikeThePlainSearch)
{
    const TwoGrids& g = TwoGrids::Shared();
    Router plain(g.network), contracted(g.network, nullptr, &g.hierarchy);
    std::mt19937 rng(5);
    for (int trip = 0; trip < 10; ++trip) {
        std::vector<PlannedStop> stops(4);
        std::uniform_int_distribution<std::size_t> node(0, g.main.nodes.size() - 1);
        for (PlannedStop& s : stops)
            s.requested = g.main.nodes[node(rng)].position;
        stops.front().kind = RouteStop::Start;
        stops[1].kind = stops[2].kind = RouteStop::Via;
        stops.back().kind = RouteStop::End;
        for (RoutePreference p : {RoutePreference::Distance, RoutePreference::Time}) {
            const PlanOutcome a = PlanStops(g.network, plain, stops, p, std::nan(""), 100);
            const PlanOutcome b = PlanStops(g.network, contracted, stops, p, std::nan(""), 100);
            ASSERT_EQ(a.failure, b.failure);
            if (!a.route)
                continue;
            ASSERT_TRUE(b.route);
            EXPECT_NEAR(b.route->lengthM(), a.route->lengthM(), 1e-6);
            EXPECT_NEAR(b.route->timeS(), a.route->timeS(), 1e-6);
            EXPECT_EQ(b.route->stops.size(), 4u);
        }
    }
}

TEST(HierarchyRouter, AHierarchyOfAnotherNetworkIsNotUsed)
{
    const TwoGrids& g = TwoGrids::Shared();
    RoadNetwork other;
    other.build({Unowned(g.main)});
    EXPECT_FALSE(g.hierarchy.fits(other));
    // The other network holds the main grid without the island. The router is handed the hierarchy
    // of both all the same and must still find the trip.
    Router router(other, nullptr, &g.hierarchy);
    RouteLeg leg;
    EXPECT_TRUE(router.route(other.snap(other.node(0), 50), other.snap(other.node(300), 50),
                             RoutePreference::Time, leg));
    EXPECT_GT(router.lastSettled(), 0u);
}

TEST(HierarchyRouter, ThePlannerMovesOntoTheHierarchiesOnceTheyAreReady)
{
    RoutePlanner planner({});
    std::vector<NetworkSheet> sheets(1);
    sheets[0].roads = std::make_shared<const RoadGraphSheet>(MakeGridGraph(12, 12, 150, 9));
    planner.rebuild(std::move(sheets));
    // Without this wait the run below could start before the hierarchies are ready, and the
    // settled count would then be that of a plain search.
    planner.awaitHierarchy();
    std::uint64_t cost = 0, expected = 0;
    std::size_t settled = 0, arcs = 0;
    planner.run([&](const PlanningNetwork& n, Router& router) {
        const RoadPosition from = n.network.snap(n.network.node(0), 50);
        const RoadPosition to = n.network.snap(n.network.node(143), 50);
        RouteLeg leg, plainLeg;
        Router plain(n.network);
        if (router.route(from, to, RoutePreference::Time, leg) &&
            plain.route(from, to, RoutePreference::Time, plainLeg)) {
            cost = leg.cost;
            expected = plainLeg.cost;
        }
        settled = router.lastSettled();
        arcs = n.network.arcCount();
    });
    // Both costs start at 0 and are set only if both routers succeed, so without this check two
    // failed trips would compare as equal.
    EXPECT_GT(expected, 0u);
    EXPECT_EQ(cost, expected);
    // Over arcs the plain search settles most of the grid on a trip from corner to corner.
    EXPECT_LT(settled, arcs / 4);
    // A new network while its hierarchies are still being prepared: nothing waits on them.
    std::vector<NetworkSheet> more(1);
    more[0].roads = std::make_shared<const RoadGraphSheet>(MakeGridGraph(40, 40, 150, 10));
    planner.rebuild(std::move(more));
    planner.run([](const PlanningNetwork&, Router&) {});
}

} // namespace
