// Route queries: one query per repetition, so the aggregates are the median and the 95th
// percentile of single queries. Each network keeps one router for all its queries, as the engine
// does, so the figures are warm queries.
//
//   .../...Query   a planning call: snapping both ends, the search and the leg's pieces
//   .../...Search  the bare search between two nodes
//   Grid/...       a generated road graph of about one million edges (a 720 x 720 street grid)
//   .../Landmarks  building the landmark costs, once per loaded network
//   SampleMap/...  the largest sheet of the sample map, between points at least 40 % of its
//                  extent apart (routes across the city), when the build made the sample map
//   Installed/...  all installed sheets of the sample map joined, as the engine routes on them
//   .../Correctness  random pairs of one sheet routed by the router and by a plain Dijkstra over
//                  the sheet's own geometry; any cost that differs fails the benchmark
//   <network>/HierarchyPrepare  contracting the network's two hierarchies, with their memory
//   <network>/...QueryHierarchy and ...QueryToday  planning calls on the hierarchies and with
//                  the landmark search, on the same pairs; ...SearchHierarchy and
//                  ...SearchToday the bare searches (RegisterHierarchyRuns takes any network:
//                  Grid100k is a 224 x 224 street grid, Installed the sample map)

#include "keldamap/MapData.h"
#include "keldamap/navigation/Landmarks.h"
#include "keldamap/navigation/NavigationEngine.h"
#include "keldamap/navigation/RouteHierarchy.h"
#include "keldamap/navigation/RoutePlanner.h"
#include "keldamap/navigation/Router.h"
#include "keldamap/navigation/testing/GridGraph.h"
#include "keldamap/navigation/testing/ReferenceCheck.h"
#include "keldamap/sheet/GeoMath.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <random>

using namespace kelda;

namespace {

constexpr int kQueries = 200;
constexpr int kCheckedPairs = 100;

double P95(const std::vector<double>& v)
{
    std::vector<double> s = v;
    std::sort(s.begin(), s.end());
    return s[std::min(s.size() - 1, static_cast<std::size_t>(0.95 * double(s.size())))];
}

using Pairs = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

struct Fixture
{
    RoadNetwork network;
    Landmarks landmarks;
    std::unique_ptr<Router> router;
    const RoadGraphSheet* sheet = nullptr; // the one sheet routed on, for the reference
    Pairs pairs;
    bool ready = false;
};

// Random node pairs of the network's largest part, at least `minShare` of its extent apart.
Pairs PairsOf(const RoadNetwork& net, double minShare, std::uint32_t seed)
{
    std::vector<std::uint32_t> inLargest(net.nodeCount(), 0);
    std::uint32_t largest = 0;
    for (std::uint32_t e = 0; e < net.edgeCount(); ++e)
        if (net.componentEdges(net.edge(e).component) > net.componentEdges(largest))
            largest = net.edge(e).component;
    GeoBox box;
    std::vector<std::uint32_t> nodes;
    for (std::uint32_t e = 0; e < net.edgeCount(); ++e)
        if (net.edge(e).component == largest && !inLargest[net.edge(e).from]) {
            inLargest[net.edge(e).from] = 1;
            nodes.push_back(net.edge(e).from);
            box.extend(net.node(net.edge(e).from));
        }
    const double extent =
        DistanceMetres(GeoPoint{box.minLon, box.minLat}, GeoPoint{box.maxLon, box.maxLat});
    std::mt19937 rng(seed);
    std::uniform_int_distribution<std::size_t> pick(0, nodes.size() - 1);
    Pairs pairs;
    while (pairs.size() < std::size_t(kQueries)) {
        const std::uint32_t a = nodes[pick(rng)], b = nodes[pick(rng)];
        if (DistanceMetres(net.node(a), net.node(b)) >= minShare * extent)
            pairs.push_back({a, b});
    }
    return pairs;
}

void ChoosePairs(Fixture& f, double minShare, std::uint32_t seed)
{
    f.pairs = PairsOf(f.network, minShare, seed);
    f.router = std::make_unique<Router>(f.network, &f.landmarks);
    f.ready = true;
}

Fixture& Grid()
{
    static const RoadGraphSheet graph = testing::MakeGridGraph(720, 720, 120, 3);
    static Fixture f;
    if (!f.ready) {
        f.sheet = &graph;
        f.network.build({&graph});
        f.landmarks.build(f.network);
        ChoosePairs(f, 0.0, 17);
    }
    return f;
}

const MapData* SampleMap()
{
#ifdef KELDA_SAMPLE_PROGRAM_DIR
    static MapData data;
    static const bool loaded = data.loadInstalled(KELDA_SAMPLE_PROGRAM_DIR "/map") > 0;
    return loaded ? &data : nullptr;
#else
    return nullptr;
#endif
}

Fixture& SampleSheet()
{
    static Fixture f;
    const MapData* data = SampleMap();
    if (!f.ready && data) {
        const LoadedSheet* biggest = nullptr;
        for (const auto& sheet : data->sheets())
            if (!biggest || sheet->content.roads.edges.size() > biggest->content.roads.edges.size())
                biggest = sheet.get();
        f.sheet = &biggest->content.roads;
        f.network.build({f.sheet});
        f.landmarks.build(f.network);
        ChoosePairs(f, 0.4, 29);
    }
    return f;
}

Fixture& Installed()
{
    static Fixture f;
    const MapData* data = SampleMap();
    if (!f.ready && data) {
        f.network.buildLayered(NetworkSheetsOf(*data));
        f.landmarks.build(f.network);
        ChoosePairs(f, 0.4, 31);
    }
    return f;
}

// A route between the two nodes' positions, as a planned route runs: snapped ends, the search,
// and the legs' pieces. `next` walks through the pairs over the repetitions.
void PlanQuery(benchmark::State& state, const RoadNetwork& network, Router& router,
               const Pairs& pairs, RoutePreference preference, std::size_t& next)
{
    std::size_t settled = 0, found = 0;
    for (auto _ : state) {
        const auto [a, b] = pairs[next++ % pairs.size()];
        const RoadPosition from = network.snap(network.node(a), 100);
        const RoadPosition to = network.snap(network.node(b), 100);
        RouteLeg leg;
        found += router.route(from, to, preference, leg);
        settled += router.lastSettled();
        benchmark::DoNotOptimize(leg);
    }
    state.counters["settled"] = double(settled);
    state.counters["found"] = double(found);
    state.counters["edges"] = double(network.edgeCount());
}

// The bare search between the two nodes.
void SearchQuery(benchmark::State& state, const RoadNetwork& network, Router& router,
                 const Pairs& pairs, RoutePreference preference, std::size_t& next)
{
    std::size_t found = 0, settled = 0;
    for (auto _ : state) {
        const auto [a, b] = pairs[next++ % pairs.size()];
        Router::Path path;
        found +=
            router.search({{a, 0}}, {{b, 0}}, preference, network.node(a), network.node(b), path);
        settled += router.lastSettled();
        benchmark::DoNotOptimize(path);
    }
    state.counters["found"] = double(found);
    state.counters["settled"] = double(settled);
}

using Measure = void (*)(benchmark::State&, const RoadNetwork&, Router&, const Pairs&,
                         RoutePreference, std::size_t&);

template <Measure measure>
void OnFixture(benchmark::State& state, Fixture& f, RoutePreference preference)
{
    if (!f.ready) {
        state.SkipWithError("no sample map");
        return;
    }
    static std::size_t next = 0;
    measure(state, f.network, *f.router, f.pairs, preference, next);
}

void Correctness(benchmark::State& state, Fixture& f)
{
    if (!f.ready || !f.sheet) {
        state.SkipWithError("no sample map");
        return;
    }
    testing::ReferenceComparison c;
    for (auto _ : state)
        c = testing::CompareWithReference(*f.sheet, kCheckedPairs, 41);
    state.counters["compared"] = c.compared;
    state.counters["mismatches"] = c.mismatches;
    if (c.mismatches)
        state.SkipWithError(("the router and the reference disagree: " + c.firstMismatch).c_str());
}

using Run = void (*)(benchmark::State&, Fixture&, RoutePreference);

void Register(const char* name, Run run, Fixture& (*fixture)(), RoutePreference p)
{
    benchmark::RegisterBenchmark(name,
                                 [run, fixture, p](benchmark::State& s) { run(s, fixture(), p); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(kQueries)
        ->ComputeStatistics("p95", P95)
        ->ReportAggregatesOnly(true);
}

void BuildLandmarks(benchmark::State& state, Fixture& f)
{
    if (!f.ready) {
        state.SkipWithError("no sample map");
        return;
    }
    for (auto _ : state) {
        Landmarks l;
        l.build(f.network);
        benchmark::DoNotOptimize(l);
    }
}

// The hierarchy router on one network: preparing its hierarchies (time, and memory as counters),
// then planning calls for both preferences on them and with today's search (landmarks) on the
// same pairs, in the same run. `network` gives the network with its landmarks built, or null
// when there is none; its hierarchies are built here.
void RegisterHierarchyRuns(const std::string& name, PlanningNetwork* (*network)())
{
    struct Runs
    {
        RouteHierarchy hierarchy;
        std::unique_ptr<Router> contracted, today;
        Pairs pairs;
        std::size_t next[2][2][2] = {};
    };
    static std::vector<std::unique_ptr<Runs>> all;
    all.push_back(std::make_unique<Runs>());
    Runs* runs = all.back().get();
    auto prepare = [runs, network](bool timed, benchmark::State* state) -> PlanningNetwork* {
        PlanningNetwork* n = network();
        if (!n)
            return nullptr;
        if (timed || !runs->hierarchy.fits(n->network)) {
            const auto start = std::chrono::steady_clock::now();
            runs->hierarchy.build(n->network);
            if (state)
                state->SetIterationTime(
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
                        .count());
            runs->contracted.reset();
        }
        if (!runs->contracted) {
            runs->contracted = std::make_unique<Router>(n->network, nullptr, &runs->hierarchy);
            runs->today = std::make_unique<Router>(n->network, &n->landmarks);
            runs->pairs = PairsOf(n->network, 0.0, 53);
        }
        return n;
    };
    benchmark::RegisterBenchmark((name + "/HierarchyPrepare").c_str(),
                                 [prepare, runs](benchmark::State& state) {
                                     PlanningNetwork* n = nullptr;
                                     for (auto _ : state)
                                         n = prepare(true, &state);
                                     if (!n) {
                                         state.SkipWithError("no network");
                                         return;
                                     }
                                     const double edges = double(n->network.edgeCount());
                                     const double bytes = double(runs->hierarchy.memoryBytes());
                                     state.counters["edges"] = edges;
                                     state.counters["arcs"] = double(n->network.arcCount());
                                     state.counters["hierarchyMB"] = bytes / 1e6;
                                     state.counters["bytesPerEdge"] = bytes / edges;
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(1);
    const std::pair<const char*, Measure> measures[] = {{"Query", PlanQuery},
                                                        {"Search", SearchQuery}};
    const std::pair<const char*, RoutePreference> prefs[] = {
        {"Distance", RoutePreference::Distance}, {"Time", RoutePreference::Time}};
    for (int m = 0; m < 2; ++m)
        for (int p = 0; p < 2; ++p)
            for (int onHierarchy = 1; onHierarchy >= 0; --onHierarchy) {
                const std::string label = name + "/" + prefs[p].first + measures[m].first +
                                          (onHierarchy ? "Hierarchy" : "Today");
                const Measure measure = measures[m].second;
                const RoutePreference preference = prefs[p].second;
                auto run = [=](benchmark::State& state) {
                    PlanningNetwork* n = prepare(false, nullptr);
                    if (!n) {
                        state.SkipWithError("no network");
                        return;
                    }
                    Router& router = onHierarchy ? *runs->contracted : *runs->today;
                    measure(state, n->network, router, runs->pairs, preference,
                            runs->next[m][p][onHierarchy]);
                };
                benchmark::RegisterBenchmark(label.c_str(), run)
                    ->Unit(benchmark::kMillisecond)
                    ->Iterations(1)
                    ->Repetitions(kQueries)
                    ->ComputeStatistics("p95", P95)
                    ->ReportAggregatesOnly(true);
            }
}

// A street grid of `side` x `side` nodes, about 2 side^2 edges.
template <int side> PlanningNetwork* GridNetwork()
{
    static const RoadGraphSheet graph = testing::MakeGridGraph(side, side, 120, 3);
    static PlanningNetwork n;
    if (n.network.nodeCount() == 0) {
        n.network.build({&graph});
        n.landmarks.build(n.network);
    }
    return &n;
}

PlanningNetwork* InstalledNetwork()
{
    static PlanningNetwork n;
    const MapData* data = SampleMap();
    if (n.network.nodeCount() == 0 && data) {
        n.network.buildLayered(NetworkSheetsOf(*data));
        n.landmarks.build(n.network);
    }
    return data ? &n : nullptr;
}

const bool registered = [] {
    Register("Grid/DistanceQuery", OnFixture<PlanQuery>, Grid, RoutePreference::Distance);
    Register("Grid/TimeQuery", OnFixture<PlanQuery>, Grid, RoutePreference::Time);
    Register("SampleMap/DistanceQuery", OnFixture<PlanQuery>, SampleSheet,
             RoutePreference::Distance);
    Register("SampleMap/TimeQuery", OnFixture<PlanQuery>, SampleSheet, RoutePreference::Time);
    Register("Installed/DistanceQuery", OnFixture<PlanQuery>, Installed, RoutePreference::Distance);
    Register("Installed/TimeQuery", OnFixture<PlanQuery>, Installed, RoutePreference::Time);
    Register("Grid/DistanceSearch", OnFixture<SearchQuery>, Grid, RoutePreference::Distance);
    Register("Grid/TimeSearch", OnFixture<SearchQuery>, Grid, RoutePreference::Time);
    Register("SampleMap/DistanceSearch", OnFixture<SearchQuery>, SampleSheet,
             RoutePreference::Distance);
    Register("SampleMap/TimeSearch", OnFixture<SearchQuery>, SampleSheet, RoutePreference::Time);
    benchmark::RegisterBenchmark("Grid/Correctness",
                                 [](benchmark::State& s) { Correctness(s, Grid()); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::RegisterBenchmark("SampleMap/Correctness",
                                 [](benchmark::State& s) { Correctness(s, SampleSheet()); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::RegisterBenchmark("Grid/Landmarks",
                                 [](benchmark::State& s) { BuildLandmarks(s, Grid()); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::RegisterBenchmark("SampleMap/Landmarks",
                                 [](benchmark::State& s) { BuildLandmarks(s, SampleSheet()); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    RegisterHierarchyRuns("Installed", InstalledNetwork);
    RegisterHierarchyRuns("Grid100k", GridNetwork<224>);
    return true;
}();

} // namespace
