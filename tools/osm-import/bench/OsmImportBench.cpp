// Import throughput on a large extract made by tiling a real one: each copy has its own ids and
// sits beside the others, so the import sees N x N districts of real data.
//
//   osm_import_bench [--benchmark_...]          tiles 16 x 16 copies (about 37 MB of PBF)
//   OSM_BENCH_TILES=40 osm_import_bench         40 x 40 copies (about 230 MB of PBF)
//
// Counters: objects/s, bytes/s (of the input file) and the peak resident memory of the process.

#include "OsmImporter.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <osmium/io/any_input.hpp>
#include <osmium/io/any_output.hpp>
#include <sys/resource.h>

namespace fs = std::filesystem;

namespace {

int Tiles()
{
    const char* tiles = std::getenv("OSM_BENCH_TILES");
    return tiles && std::atoi(tiles) > 0 ? std::atoi(tiles) : 16;
}

// The extract repeated on a grid, written once per run.
const fs::path& TiledExtract()
{
    static const fs::path path = [] {
        const fs::path out =
            fs::temp_directory_path() / ("osm-bench-" + std::to_string(Tiles()) + ".osm.pbf");
        if (fs::exists(out))
            return out;
        osmium::io::Reader reader{fs::path(ORVIX_OSM_DATA) / "beijing-pku-tsinghua.osm.bz2"};
        osmium::memory::Buffer source = reader.read();
        for (auto buffer = reader.read(); buffer; buffer = reader.read()) {
            source.reserve_space(buffer.committed());
            source.add_buffer(buffer);
            source.commit();
        }
        reader.close();
        osmium::io::Header header;
        header.set("generator", "osm_import_bench");
        osmium::io::Writer writer{out.string(), header, osmium::io::overwrite::allow};
        const int n = Tiles();
        // Ids of a copy lie above all ids of the real data; copies are 0.03 degrees apart.
        constexpr osmium::object_id_type kIdStep = 20000000000LL;
        for (int pass = 0; pass < 3; ++pass) // nodes, ways, relations: the order readers expect
            for (int i = 0; i < n * n; ++i) {
                osmium::memory::Buffer copy{source.committed(),
                                            osmium::memory::Buffer::auto_grow::yes};
                copy.add_buffer(source);
                copy.commit();
                const osmium::object_id_type offset = kIdStep * i;
                const double dx = 0.03 * (i % n), dy = 0.03 * (i / n);
                osmium::memory::Buffer part{copy.committed(),
                                            osmium::memory::Buffer::auto_grow::yes};
                for (auto& object : copy.select<osmium::OSMObject>()) {
                    const int kind = object.type() == osmium::item_type::node  ? 0
                                     : object.type() == osmium::item_type::way ? 1
                                                                               : 2;
                    if (kind != pass)
                        continue;
                    object.set_id(object.id() + offset);
                    if (kind == 0) {
                        auto& node = static_cast<osmium::Node&>(object);
                        node.set_location({node.location().lon() + dx, node.location().lat() + dy});
                    } else if (kind == 1) {
                        for (auto& ref : static_cast<osmium::Way&>(object).nodes())
                            ref.set_ref(ref.ref() + offset);
                    } else {
                        for (auto& member : static_cast<osmium::Relation&>(object).members())
                            member.set_ref(member.ref() + offset);
                    }
                    part.add_item(object);
                    part.commit();
                }
                writer(std::move(part));
            }
        writer.close();
        return out;
    }();
    return path;
}

void ImportTiledExtract(benchmark::State& state)
{
    osmimport::PlaceCategories categories;
    std::string error;
    if (!categories.load(fs::path(ORVIX_OSM_DATA) / "place_categories.tsv", error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    osmimport::ImportOptions options;
    options.input = TiledExtract();
    options.sheet = 1;
    options.categories = &categories;
    std::uint64_t objects = 0;
    for (auto _ : state) {
        osmimport::ImportResult result;
        if (!osmimport::ImportOsm(options, result, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        objects += result.counts.objects();
        benchmark::DoNotOptimize(result.content.roads.edges.data());
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["objects/s"] = benchmark::Counter(double(objects), benchmark::Counter::kIsRate);
    state.counters["MB/s"] =
        benchmark::Counter(double(fs::file_size(options.input)) * double(state.iterations()) / 1e6,
                           benchmark::Counter::kIsRate);
    state.counters["input_MB"] = double(fs::file_size(options.input)) / 1e6;
    state.counters["peak_RSS_MB"] = double(usage.ru_maxrss) / 1024;
}
BENCHMARK(ImportTiledExtract)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

} // namespace
