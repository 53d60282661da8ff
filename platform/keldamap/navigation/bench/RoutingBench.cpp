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

#include "keldamap/core/MapData.h"
#include "keldamap/navigation/Landmarks.h"
#include "keldamap/navigation/NavigationEngine.h"
#include "keldamap/navigation/Router.h"
#include "keldamap/navigation/testing/GridGraph.h"
#include "keldamap/navigation/testing/ReferenceCheck.h"
#include "sheet/GeoMath.h"

#include <algorithm>
#include <benchmark/benchmark.h>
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

struct Fixture
{
    RoadNetwork network;
    Landmarks landmarks;
    std::unique_ptr<Router> router;
    const RoadGraphSheet* sheet = nullptr; // the one sheet routed on, for the reference
    std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs;
    bool ready = false;
};

// Random node pairs of the network's largest part, at least `minShare` of its extent apart.
void ChoosePairs(Fixture& f, double minShare, std::uint32_t seed)
{
    const RoadNetwork& net = f.network;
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
    while (f.pairs.size() < std::size_t(kQueries)) {
        const std::uint32_t a = nodes[pick(rng)], b = nodes[pick(rng)];
        if (DistanceMetres(net.node(a), net.node(b)) >= minShare * extent)
            f.pairs.push_back({a, b});
    }
    f.router = std::make_unique<Router>(net, &f.landmarks);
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
// and the legs' pieces.
void Query(benchmark::State& state, Fixture& f, RoutePreference preference)
{
    if (!f.ready) {
        state.SkipWithError("no sample map");
        return;
    }
    Router& router = *f.router;
    static int next = 0;
    std::size_t settled = 0, found = 0;
    for (auto _ : state) {
        const auto [a, b] = f.pairs[std::size_t(next++ % kQueries)];
        const RoadPosition from = f.network.snap(f.network.node(a), 100);
        const RoadPosition to = f.network.snap(f.network.node(b), 100);
        RouteLeg leg;
        found += router.route(from, to, preference, leg);
        settled += router.lastSettled();
        benchmark::DoNotOptimize(leg);
    }
    state.counters["settled"] = double(settled);
    state.counters["found"] = double(found);
    state.counters["edges"] = double(f.network.edgeCount());
}

void Search(benchmark::State& state, Fixture& f, RoutePreference preference)
{
    if (!f.ready) {
        state.SkipWithError("no sample map");
        return;
    }
    static int next = 0;
    std::size_t found = 0;
    for (auto _ : state) {
        const auto [a, b] = f.pairs[std::size_t(next++ % kQueries)];
        Router::Path path;
        found += f.router->search({{a, 0}}, {{b, 0}}, preference, f.network.node(a),
                                  f.network.node(b), path);
        benchmark::DoNotOptimize(path);
    }
    state.counters["found"] = double(found);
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

const bool registered = [] {
    Register("Grid/DistanceQuery", Query, Grid, RoutePreference::Distance);
    Register("Grid/TimeQuery", Query, Grid, RoutePreference::Time);
    Register("SampleMap/DistanceQuery", Query, SampleSheet, RoutePreference::Distance);
    Register("SampleMap/TimeQuery", Query, SampleSheet, RoutePreference::Time);
    Register("Installed/DistanceQuery", Query, Installed, RoutePreference::Distance);
    Register("Installed/TimeQuery", Query, Installed, RoutePreference::Time);
    Register("Grid/DistanceSearch", Search, Grid, RoutePreference::Distance);
    Register("Grid/TimeSearch", Search, Grid, RoutePreference::Time);
    Register("SampleMap/DistanceSearch", Search, SampleSheet, RoutePreference::Distance);
    Register("SampleMap/TimeSearch", Search, SampleSheet, RoutePreference::Time);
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
    return true;
}();

} // namespace
