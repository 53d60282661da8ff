// Drawing and loading speed of the map engine.
//
//   RenderDenseCity   a full 1920 x 1080 redraw at street zoom over a generated city grid
//   RenderCountry     the whole country of 32 generated regions
//   RenderBirdsEye    the city in the perspective view
//   Drive/...         a drive through the city at 60 km/h, 60 frames a second, the view
//                     following in heading-up (1) and bird's-eye (3) mode, drawn as the
//                     control draws a moving vehicle's view (the ground from tiles where it can)
//   Pan/...           a drag across the city in 12 x 7 pixel steps, each frame drawn in full
//                     (0) or from the last frame and the strips it uncovers (1)
//   LoadSheets        reading 50 MB of installed sheets, as the control does at start
//   SampleMap/...     the sample map of the program folder built beside the benchmark, when
//                     there is one: the whole country, and Beijing at street and city scale
//
// Counters report what was in view and drawn; "rss_mb" the resident memory after loading;
// "median_ms" and "p99_ms" the frame times of the drive and the pan.

#include "keldamap/core/FrameCache.h"
#include "keldamap/core/LayerSet.h"
#include "keldamap/core/MapData.h"
#include "keldamap/core/MapRenderer.h"
#include "keldamap/core/MapStyle.h"
#include "keldamap/tools/DemoMaps.h"
#include "sheet/GeoMath.h"
#include "sheet/testing/TempFolder.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <time.h>

namespace fs = std::filesystem;
using namespace kelda;

namespace {

using fixtures::TempFolder;

demo::CityOptions DenseCity()
{
    demo::CityOptions o;
    o.widthKm = 12;
    o.heightKm = 8;
    o.streetSpacingM = 60;
    o.places = 16000;
    return o;
}

// The generated maps, written and loaded once for all benchmarks.
struct Maps
{
    TempFolder cityFolder, countryFolder;
    MapData city, country;
    Maps()
    {
        const demo::CityOptions o = DenseCity();
        const SheetBuilder cityBuilder = demo::MakeCity(o);
        std::string error;
        demo::WriteStore(cityFolder.path, {{&cityBuilder, "示例市"}}, &error);
        city.loadInstalled((cityFolder.path / "map").string());
        const auto regions = demo::MakeCountry();
        std::vector<demo::StoreSheet> sheets;
        for (const auto& b : regions)
            sheets.push_back({&b, "region"});
        demo::WriteStore(countryFolder.path, sheets, &error);
        country.loadInstalled((countryFolder.path / "map").string());
    }
};

Maps& TheMaps()
{
    static Maps maps;
    return maps;
}

Viewport View(double lon, double lat, double groundMetresPerPixel)
{
    Viewport vp;
    vp.setSize(1920, 1080);
    vp.setCenter(WorldFromDegrees(lon, lat));
    vp.setMetresPerPixel(groundMetresPerPixel / GroundScaleAt(lat));
    return vp;
}

// Road edges of the graph and places inside the view, as the data holds them.
void CountInView(const MapData& data, const Viewport& vp, benchmark::State& state)
{
    const GeoBox box = vp.geoClip();
    long edges = 0, places = 0;
    for (const auto& s : data.sheets()) {
        const auto& g = s->content.roads;
        for (const RoadEdge& e : g.edges)
            edges += box.contains(g.nodes[e.from].position) || box.contains(g.nodes[e.to].position);
        for (const PlaceRecord& p : s->content.places.places)
            places += box.contains(p.position);
    }
    state.counters["road_segments_in_view"] = double(edges);
    state.counters["places_in_view"] = double(places);
}

void Render(benchmark::State& state, const MapData& data, const Viewport& vp)
{
    LayerSet layers;
    const MapStyle style = MapStyle::Day();
    MapRenderer renderer;
    QImage image(vp.width(), vp.height(), QImage::Format_ARGB32_Premultiplied);
    RenderStats stats;
    renderer.render(image, vp, data, layers, style, &stats); // warm the label cache
    for (auto _ : state) {
        renderer.render(image, vp, data, layers, style, &stats);
        benchmark::DoNotOptimize(image.constBits());
    }
    CountInView(data, vp, state);
    state.counters["segments_drawn"] = stats.segments;
    state.counters["features_drawn"] = stats.features;
    state.counters["places_drawn"] = stats.places;
    state.counters["labels"] = stats.labels;
}

void RenderDenseCity(benchmark::State& state)
{
    const demo::CityOptions o = DenseCity();
    Render(state, TheMaps().city, View(o.centreLon, o.centreLat, 4.0));
}

void RenderCountry(benchmark::State& state)
{
    Render(state, TheMaps().country, View(104, 36, 3300));
}

void RenderBirdsEye(benchmark::State& state)
{
    const demo::CityOptions o = DenseCity();
    Viewport vp = View(o.centreLon, o.centreLat, 2.0);
    vp.setPerspective(true);
    vp.setRotation(30);
    vp.setOffset(0, 50);
    Render(state, TheMaps().city, vp);
}

double ProcessCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Times each call of `frame` (one frame, drawn on one thread) in processor time, which is what
// it takes on one core of a shared machine, reporting the median and the 99th percentile.
template <class Frame> void TimeFrames(benchmark::State& state, int frames, Frame&& frame)
{
    std::vector<double> ms;
    for (auto _ : state) {
        for (int i = 0; i < frames; ++i) {
            const double start = ProcessCpuMs();
            frame(i);
            ms.push_back(ProcessCpuMs() - start);
        }
    }
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    state.counters["frames"] = double(ms.size());
}

void Drive(benchmark::State& state)
{
    // A quarter circle through the city centre, driven at 60 km/h and drawn 60 times a second.
    constexpr double kMetresPerFrame = 60 / 3.6 / 60;
    constexpr double kRadius = 60;
    constexpr int kFrames = 360;
    const bool birdsEye = state.range(0) == 3;
    const demo::CityOptions o = DenseCity();
    const MapData& data = TheMaps().city;
    Viewport vp = View(o.centreLon, o.centreLat, birdsEye ? 2.0 : 4.0);
    vp.setPerspective(birdsEye);
    vp.setOffset(0, birdsEye ? 50 : 0);
    const WorldPoint start = vp.center();
    const double worldPerMetre = 1 / GroundScaleAt(o.centreLat);
    LayerSet layers;
    const MapStyle style = MapStyle::Day();
    MapRenderer renderer;
    renderer.setThreads(1);
    renderer.setGroundTiles(true);
    QImage image(vp.width(), vp.height(), QImage::Format_ARGB32_Premultiplied);
    renderer.render(image, vp, data, layers, style);
    TimeFrames(state, kFrames, [&](int i) {
        const double angle = i * kMetresPerFrame / kRadius; // turning right from north
        vp.setCenter({start.x + (kRadius - kRadius * std::cos(angle)) * worldPerMetre,
                      start.y + kRadius * std::sin(angle) * worldPerMetre});
        vp.setRotation(angle * 180 / kPi);
        renderer.render(image, vp, data, layers, style);
        benchmark::DoNotOptimize(image.constBits());
    });
}

void Pan(benchmark::State& state)
{
    constexpr int kFrames = 150;
    const bool cached = state.range(0) == 1;
    const demo::CityOptions o = DenseCity();
    const MapData& data = TheMaps().city;
    Viewport vp = View(o.centreLon, o.centreLat, 4.0);
    LayerSet layers;
    const MapStyle style = MapStyle::Day();
    MapRenderer renderer;
    renderer.setThreads(1);
    FrameCache frames;
    const FrameCache::DrawFn draw = [&](QImage& image, const Viewport& v, QPoint) {
        renderer.render(image, v, data, layers, style);
    };
    QImage screen(vp.width(), vp.height(), QImage::Format_ARGB32_Premultiplied);
    frames.update(vp, false, draw);
    TimeFrames(state, kFrames, [&](int i) {
        const int step = i < kFrames / 2 ? 1 : -1; // there and back
        vp.panBy(12 * step, 7 * step);
        frames.update(vp, cached, draw);
        QPainter p(&screen);
        frames.paint(p, vp, style.background);
    });
}

double ResidentMegabytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

void LoadSheets(benchmark::State& state)
{
    // Cities side by side until the installed files reach 50 MB.
    TempFolder folder;
    std::vector<std::unique_ptr<SheetBuilder>> builders;
    std::vector<demo::StoreSheet> sheets;
    std::uintmax_t bytes = 0;
    for (int i = 0; bytes < 50u * 1024 * 1024 && i < 64; ++i) {
        demo::CityOptions o = DenseCity();
        o.sheet = 100 + i;
        o.regionCode = 1 + i % 4;
        o.centreLon = 100 + (i % 8) * 0.3;
        o.centreLat = 30 + (i / 8) * 0.2;
        o.seed = std::uint32_t(i + 1);
        builders.push_back(std::make_unique<SheetBuilder>(demo::MakeCity(o)));
        sheets.push_back({builders.back().get(), "city " + std::to_string(i)});
        std::string error;
        demo::WriteStore(folder.path, {sheets.back()}, &error);
        bytes = 0;
        for (const auto& entry : fs::recursive_directory_iterator(folder.path))
            if (entry.is_regular_file())
                bytes += entry.file_size();
    }
    builders.clear();
    const double before = ResidentMegabytes();
    int loaded = 0;
    for (auto _ : state) {
        MapData data;
        loaded = data.loadInstalled((folder.path / "map").string());
        benchmark::DoNotOptimize(loaded);
        state.counters["rss_mb"] = ResidentMegabytes();
    }
    state.counters["sheets"] = loaded;
    state.counters["sheet_mb"] = double(bytes) / (1024.0 * 1024.0);
    state.counters["rss_before_mb"] = before;
}

} // namespace

// The sample map's program folder, when the build made one.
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

void SampleMapCountry(benchmark::State& state)
{
    if (const MapData* data = SampleMap())
        Render(state, *data, View(104, 36, 3300));
    else
        state.SkipWithError("no sample map");
}

void SampleMapBeijing(benchmark::State& state)
{
    if (const MapData* data = SampleMap())
        Render(state, *data, View(116.397, 39.908, double(state.range(0))));
    else
        state.SkipWithError("no sample map");
}

BENCHMARK(RenderDenseCity)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->ReportAggregatesOnly(false);
BENCHMARK(RenderCountry)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(RenderBirdsEye)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(Drive)->Unit(benchmark::kMillisecond)->Iterations(1)->Arg(1)->Arg(3);
BENCHMARK(Pan)->Unit(benchmark::kMillisecond)->Iterations(1)->Arg(0)->Arg(1);
BENCHMARK(LoadSheets)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(SampleMapCountry)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(SampleMapBeijing)->Unit(benchmark::kMillisecond)->MinTime(1.0)->Arg(3)->Arg(12);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
