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
//
//   Roads/<M>M/... generated road networks shaped like real ones (RoadHierarchyGraph.h) of 1 and
//                  4 million edges, and with ORVIX_BENCH_LARGE_NETWORKS=1 also 16 and 32 million:
//     Prepare      building the planning network (road network, then landmarks) once; counters:
//                  seconds of each step, bytes per edge of the network's and the landmarks'
//                  containers (exact) and of the process's resident memory they added
//     Distance, Time  a query set of random pairs of road positions, each leg searched by
//                  today's router (A* with landmarks; time with turn costs); counters: median
//                  and 95th percentile in milliseconds, nodes settled
//     Snap         random points of the network's extent snapped onto it; counters: median and
//                  95th percentile in microseconds
//   Country/Snap   the same on the 1 M network beside a sheet of national roads across the whole
//                  country, as the overview sheet lies around the detailed ones
//   <network>/HierarchyPrepare  contracting the network's two hierarchies, with their memory
//   <network>/...QueryHierarchy and ...QueryToday  planning calls on the hierarchies and with
//                  the landmark search, on the same pairs; ...SearchHierarchy and
//                  ...SearchToday the bare searches (RegisterHierarchyRuns takes any network:
//                  Grid100k is a 224 x 224 street grid, Installed the sample map)

#include "keldamap/core/MapData.h"
#include "keldamap/navigation/Landmarks.h"
#include "keldamap/navigation/NavigationEngine.h"
#include "keldamap/navigation/RouteHierarchy.h"
#include "keldamap/navigation/RoutePlanner.h"
#include "keldamap/navigation/Router.h"
#include "keldamap/navigation/testing/GridGraph.h"
#include "keldamap/navigation/testing/ReferenceCheck.h"
#include "keldamap/navigation/testing/RoadHierarchyGraph.h"
#include "sheet/GeoMath.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>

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
    const std::uint32_t largest = net.largestComponent();
    GeoBox box;
    std::vector<std::uint32_t> nodes;
    for (std::uint32_t e = 0; e < net.edgeCount(); ++e)
        if (net.componentOf(e) == largest && !inLargest[net.edge(e).from]) {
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
    static const auto graph =
        std::make_shared<const RoadGraphSheet>(testing::MakeGridGraph(720, 720, 120, 3));
    static Fixture f;
    if (!f.ready) {
        f.sheet = graph.get();
        f.network.build({graph});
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
        std::shared_ptr<const LoadedSheet> biggest;
        for (const auto& sheet : data->sheets())
            if (!biggest || sheet->content.roads.edges.size() > biggest->content.roads.edges.size())
                biggest = sheet;
        f.sheet = &biggest->content.roads;
        f.network.build({std::shared_ptr<const RoadGraphSheet>(biggest, f.sheet)});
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

// ---- Generated road networks -------------------------------------------------------------

// Legs per query set: fewer on the largest networks, where a time query takes seconds.
int QuerySetSize(int millions)
{
    return millions > 4 ? 100 : 200;
}
constexpr int kSnaps = 20000;
constexpr double kSnapMetres = 3000; // as the engine snaps route points

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// Resident memory of the process.
double ResidentBytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) * 1024;
    return 0;
}

double Percentile(std::vector<double> v, double share)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(share * double(v.size())))];
}

// Random pairs of road positions on the network's largest part: the legs every router is timed
// on, in the same run.
struct QuerySet
{
    std::vector<std::pair<RoadPosition, RoadPosition>> legs;
};

QuerySet MakeQuerySet(const RoadNetwork& net, int count, std::uint32_t seed)
{
    QuerySet set;
    const std::uint32_t largest = net.largestComponent();
    std::mt19937 rng(seed);
    std::uniform_int_distribution<std::uint32_t> edge(0, std::uint32_t(net.edgeCount() - 1));
    std::uniform_real_distribution<double> share(0, 1);
    auto position = [&] {
        for (;;) {
            const std::uint32_t e = edge(rng);
            if (net.componentOf(e) != largest)
                continue;
            RoadPosition p;
            p.edge = e;
            p.offsetM = net.edge(e).geometryM * share(rng);
            p.point = net.pointAlong(e, p.offsetM);
            return p;
        }
    };
    while (set.legs.size() < std::size_t(count))
        set.legs.push_back({position(), position()});
    return set;
}

// One leg planned by some router: true when it found a way, with the leg's cost.
using LegQuery = std::function<bool(const RoadPosition& from, const RoadPosition& to,
                                    RoutePreference preference, RouteLeg& leg)>;

struct QueryTimes
{
    std::vector<double> milliseconds;
    std::vector<std::uint64_t> costs; // per leg, 0 where none was found
    int found = 0;
};

// Times every leg of the set, one query at a time.
QueryTimes RunQuerySet(const QuerySet& set, RoutePreference preference, const LegQuery& query)
{
    QueryTimes times;
    for (const auto& [from, to] : set.legs) {
        RouteLeg leg;
        const Clock::time_point start = Clock::now();
        const bool found = query(from, to, preference, leg);
        times.milliseconds.push_back(Seconds(start) * 1000);
        times.costs.push_back(found ? leg.cost : 0);
        times.found += found;
        benchmark::DoNotOptimize(leg);
    }
    return times;
}

struct GeneratedRoads
{
    std::size_t edges = 0;
    std::shared_ptr<const PlanningNetwork> planning;
    QuerySet queries;
    double generateSeconds = 0, networkSeconds = 0, landmarksSeconds = 0;
    double networkResident = 0, landmarksResident = 0;
};

// The generated network of about `millions` million edges, built once; building another size
// frees the last one first.
GeneratedRoads& Generated(int millions)
{
    static GeneratedRoads roads;
    const std::size_t edges = std::size_t(millions) * 1000000;
    if (roads.edges == edges)
        return roads;
    roads = GeneratedRoads();
    roads.edges = edges;
    Clock::time_point start = Clock::now();
    const auto graph =
        std::make_shared<const RoadGraphSheet>(testing::MakeRoadHierarchyGraph(edges, 7));
    roads.generateSeconds = Seconds(start);

    auto planning = std::make_shared<PlanningNetwork>();
    double resident = ResidentBytes();
    start = Clock::now();
    planning->network.build({graph});
    roads.networkSeconds = Seconds(start);
    roads.networkResident = ResidentBytes() - resident;
    resident = ResidentBytes();
    start = Clock::now();
    planning->landmarks.build(planning->network);
    roads.landmarksSeconds = Seconds(start);
    roads.landmarksResident = ResidentBytes() - resident;
    roads.queries = MakeQuerySet(planning->network, QuerySetSize(millions), 11);
    roads.planning = std::move(planning);
    return roads;
}

void Prepare(benchmark::State& state, int millions)
{
    GeneratedRoads* roads = nullptr;
    for (auto _ : state)
        roads = &Generated(millions);
    const RoadNetwork& net = roads->planning->network;
    const double edges = double(net.edgeCount());
    state.counters["edges"] = edges;
    state.counters["nodes"] = double(net.nodeCount());
    state.counters["generateS"] = roads->generateSeconds;
    state.counters["networkS"] = roads->networkSeconds;
    state.counters["landmarksS"] = roads->landmarksSeconds;
    state.counters["networkB/edge"] = double(net.memoryBytes()) / edges;
    state.counters["landmarksB/edge"] = double(roads->planning->landmarks.memoryBytes()) / edges;
    state.counters["networkRssB/edge"] = roads->networkResident / edges;
    state.counters["landmarksRssB/edge"] = roads->landmarksResident / edges;
}

void ReportTimes(benchmark::State& state, const QueryTimes& t)
{
    state.counters["medianMs"] = Percentile(t.milliseconds, 0.5);
    state.counters["p95Ms"] = Percentile(t.milliseconds, 0.95);
    state.counters["found"] = t.found;
}

void TodaysSearch(benchmark::State& state, int millions, RoutePreference preference)
{
    const GeneratedRoads& roads = Generated(millions);
    Router router(roads.planning->network, &roads.planning->landmarks);
    std::size_t settled = 0;
    QueryTimes times;
    for (auto _ : state)
        times = RunQuerySet(roads.queries, preference,
                            [&](const RoadPosition& from, const RoadPosition& to, RoutePreference p,
                                RouteLeg& leg) {
                                const bool found = router.route(from, to, p, leg);
                                settled += router.lastSettled();
                                return found;
                            });
    ReportTimes(state, times);
    state.counters["settled"] = double(settled) / double(roads.queries.legs.size());
}

// Snaps random points of `box` onto the network.
void SnapIn(benchmark::State& state, const RoadNetwork& net, const GeoBox& box)
{
    std::mt19937 rng(5);
    std::uniform_int_distribution<std::int32_t> lon(box.minLon, box.maxLon);
    std::uniform_int_distribution<std::int32_t> lat(box.minLat, box.maxLat);
    std::vector<GeoPoint> points(kSnaps);
    for (GeoPoint& p : points)
        p = {lon(rng), lat(rng)};
    std::vector<double> micros;
    int snapped = 0;
    for (auto _ : state) {
        micros.clear();
        for (GeoPoint p : points) {
            const Clock::time_point start = Clock::now();
            const RoadPosition pos = net.snap(p, kSnapMetres);
            micros.push_back(Seconds(start) * 1e6);
            snapped += pos.valid();
            benchmark::DoNotOptimize(pos);
        }
    }
    state.counters["medianUs"] = Percentile(micros, 0.5);
    state.counters["p95Us"] = Percentile(micros, 0.95);
    state.counters["snapped"] = snapped;
}

GeoBox NodeBox(const RoadNetwork& net)
{
    GeoBox box;
    for (std::uint32_t n = 0; n < net.nodeCount(); ++n)
        box.extend(net.node(n));
    return box;
}

void Snap(benchmark::State& state, int millions)
{
    const RoadNetwork& net = Generated(millions).planning->network;
    SnapIn(state, net, NodeBox(net));
}

// National roads across the country: a grid of long roads two degrees apart.
RoadGraphSheet NationalRoads()
{
    RoadGraphSheet g;
    g.id = {1, 2};
    constexpr int kColumns = 31, kRows = 18; // 74..134 E, 18..52 N
    for (int y = 0; y < kRows; ++y)
        for (int x = 0; x < kColumns; ++x)
            g.nodes.push_back({GeoPointFromDegrees(74 + 2 * x, 18 + 2 * y), 0});
    auto road = [&](int a, int b) {
        RoadEdge e;
        e.from = std::uint32_t(a);
        e.to = std::uint32_t(b);
        e.roadClass = FeatureClass::Trunk;
        e.firstShape = std::uint32_t(g.shapes.size());
        e.shapeCount = 40;
        const GeoPoint p = g.nodes[e.from].position, q = g.nodes[e.to].position;
        for (int k = 1; k <= 40; ++k)
            g.shapes.push_back(
                {p.lon + (q.lon - p.lon) * k / 41, p.lat + (q.lat - p.lat) * k / 41});
        g.edges.push_back(e);
    };
    for (int y = 0; y < kRows; ++y)
        for (int x = 0; x < kColumns; ++x) {
            if (x + 1 < kColumns)
                road(y * kColumns + x, y * kColumns + x + 1);
            if (y + 1 < kRows)
                road(y * kColumns + x, (y + 1) * kColumns + x);
        }
    return g;
}

void CountrySnap(benchmark::State& state)
{
    const RoadNetwork& region = Generated(1).planning->network;
    const GeoBox box = NodeBox(region);
    static RoadNetwork country;
    if (country.edgeCount() == 0)
        country.build(
            {std::make_shared<const RoadGraphSheet>(testing::MakeRoadHierarchyGraph(1000000, 7)),
             std::make_shared<const RoadGraphSheet>(NationalRoads())});
    SnapIn(state, country, box);
}

void RegisterGenerated(int millions)
{
    const std::string size = "Roads/" + std::to_string(millions) + "M/";
    auto add = [&](const std::string& name, std::function<void(benchmark::State&)> run) {
        benchmark::RegisterBenchmark((size + name).c_str(), [run](benchmark::State& s) { run(s); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    };
    add("Prepare", [millions](benchmark::State& s) { Prepare(s, millions); });
    add("Distance",
        [millions](benchmark::State& s) { TodaysSearch(s, millions, RoutePreference::Distance); });
    add("Time",
        [millions](benchmark::State& s) { TodaysSearch(s, millions, RoutePreference::Time); });
    add("Snap", [millions](benchmark::State& s) { Snap(s, millions); });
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
    static const auto graph =
        std::make_shared<const RoadGraphSheet>(testing::MakeGridGraph(side, side, 120, 3));
    static PlanningNetwork n;
    if (n.network.nodeCount() == 0) {
        n.network.build({graph});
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
    RegisterGenerated(1);
    benchmark::RegisterBenchmark("Roads/Country/Snap", CountrySnap)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    RegisterGenerated(4);
    const char* large = std::getenv("ORVIX_BENCH_LARGE_NETWORKS");
    if (large && std::string(large) == "1") {
        RegisterGenerated(16);
        RegisterGenerated(32);
    }
    RegisterHierarchyRuns("Installed", InstalledNetwork);
    RegisterHierarchyRuns("Grid100k", GridNetwork<224>);
    return true;
}();

} // namespace
