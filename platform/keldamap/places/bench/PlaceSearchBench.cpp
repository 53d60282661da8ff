// The four searches over 100,000 places of one region in 20 cities spread over a 60 x 40 km
// area, as a large city sheet has them. Names are built from a small vocabulary so that words and
// initials recur as they do in real place names.

#include "keldamap/core/MapData.h"
#include "keldamap/core/RegionIndex.h"
#include "keldamap/places/PlaceIndex.h"
#include "sheet/SheetBuilder.h"

#include <benchmark/benchmark.h>
#include <random>

namespace {

using namespace kelda;

constexpr int kPlaces = 100000;
constexpr int kCities = 20;

struct Word
{
    const char* text;
    const char* initials;
};
// 朝阳 is the one stem with the initials ZY and no stem ends in Z, so the letters zy match just
// where 朝阳 was drawn, in first or second place: 1 - (11/12)², about 16% of the names.
constexpr Word kStems[] = {{"人民", "RM"}, {"中山", "ZS"}, {"解放", "JF"}, {"建设", "JS"},
                           {"和平", "HP"}, {"胜利", "SL"}, {"新华", "XH"}, {"长江", "CJ"},
                           {"东方", "DF"}, {"光明", "GM"}, {"朝阳", "ZY"}, {"友谊", "YY"}};
constexpr Word kKinds[] = {{"医院", "YY"},    {"加油站", "JYZ"}, {"宾馆", "BG"}, {"超市", "CS"},
                           {"银行", "YH"},    {"小学", "XX"},    {"公园", "GY"}, {"饭店", "FD"},
                           {"停车场", "TCC"}, {"邮局", "YJ"}};

// Builds the sheet, then the region index from the loaded data, then the place index from both, so
// the order of these steps is fixed. Data and regions stay as members because BM_BuildIndex
// indexes them again.
struct Fixture
{
    MapData data;
    RegionIndex regions;
    std::shared_ptr<const PlaceIndex> index;

    Fixture()
    {
        SheetBuilder b(1, 1);
        const GeoPoint sw = GeoPointFromDegrees(116.0, 39.7),
                       ne = GeoPointFromDegrees(116.7, 40.06);
        b.setBounds({sw.lon, sw.lat, ne.lon, ne.lat});
        b.addArea(FeatureClass::RegionArea, {{sw, {ne.lon, sw.lat}, ne, {sw.lon, ne.lat}}},
                  "北京市", 1);
        std::vector<std::uint16_t> cities;
        for (int c = 0; c < kCities; ++c) {
            // Twenty strips of 0.035 degrees fill the sheet's 0.7 degrees side by side. City 5
            // runs from 116.175 to 116.21 and has code 110105, the one BM_CategoryInCity asks for.
            const double west = 116.0 + 0.035 * c;
            b.addArea(
                FeatureClass::DistrictArea,
                {{GeoPointFromDegrees(west, 39.7), GeoPointFromDegrees(west + 0.035, 39.7),
                  GeoPointFromDegrees(west + 0.035, 40.06), GeoPointFromDegrees(west, 40.06)}},
                "区" + std::to_string(c), 110100 + c);
            cities.push_back(b.addCity("区" + std::to_string(c), 1, PlaceKind::CountySeat,
                                       110100 + c, GeoPointFromDegrees(west + 0.017, 39.88)));
        }
        // The fixed seed keeps runs comparable. Adding, dropping or moving a draw in the loop
        // changes the places from there on.
        std::mt19937 rng(7);
        std::uniform_real_distribution<double> unit(0, 1);
        for (int i = 0; i < kPlaces; ++i) {
            const Word& stem = kStems[rng() % std::size(kStems)];
            const Word& second = kStems[rng() % std::size(kStems)];
            const std::size_t kind = rng() % std::size(kKinds);
            SheetBuilder::Place p;
            const int city = int(rng() % kCities);
            // Keeps the place inside its own city's strip: city 5 with a draw of 0.5 lands at
            // longitude 116.1925.
            p.position =
                GeoPointFromDegrees(116.0 + 0.035 * (city + unit(rng)), 39.7 + 0.36 * unit(rng));
            p.major = std::uint8_t(kind % 12);
            // Subcategories start at 1 because 0 in a filter means all of them.
            p.sub = std::uint8_t(1 + rng() % 6);
            p.city = cities[std::size_t(city)];
            p.rank = std::uint16_t(rng() % 100);
            // Stems 人民 and 中山 with the kind 医院 give the name 人民中山医院 and the initials RMZSYY.
            p.name = std::string(stem.text) + second.text + kKinds[kind].text;
            p.initials = std::string(stem.initials) + second.initials + kKinds[kind].initials;
            p.address = std::string(second.text) + "路" + std::to_string(i % 500) + "号";
            p.phone = "010-" + std::to_string(60000000 + i);
            b.addPlace(p);
        }
        data.addSheet(b.build(), "北京市", 1, 1);
        regions.build(data);
        index = PlaceIndex::Build(data, regions);
    }
};

// The static is built on the first call, which each benchmark makes before its timed loop, so
// generating the places is not measured.
const Fixture& Shared()
{
    static const Fixture fixture;
    return fixture;
}

// The returned pointer is a temporary, so each pass also destroys the index it built and that time
// counts too.
void BM_BuildIndex(benchmark::State& state)
{
    const Fixture& f = Shared();
    for (auto _ : state)
        benchmark::DoNotOptimize(PlaceIndex::Build(f.data, f.regions));
}
BENCHMARK(BM_BuildIndex)->Unit(benchmark::kMillisecond);

void BM_Category(benchmark::State& state)
{
    const Fixture& f = Shared();
    // The whole region, one major category with every subcategory: about 17,000 results.
    for (auto _ : state)
        benchmark::DoNotOptimize(f.index->byCategory({1, 0, 0, 0}));
}
BENCHMARK(BM_Category)->Unit(benchmark::kMillisecond);

// City, major and subcategory together leave about 100,000 / 20 / 10 / 6 = 83 places.
void BM_CategoryInCity(benchmark::State& state)
{
    const Fixture& f = Shared();
    for (auto _ : state)
        benchmark::DoNotOptimize(f.index->byCategory({1, 110105, 0, 1}));
}
BENCHMARK(BM_CategoryInCity)->Unit(benchmark::kMillisecond);

// Lower-case letters make the search compare without case. The filter admits major 0, a tenth of
// the places, so about 1,600 match.
void BM_Initials(benchmark::State& state)
{
    const Fixture& f = Shared();
    const QString letters = QStringLiteral("zy");
    for (auto _ : state)
        benchmark::DoNotOptimize(f.index->byInitials({1, 0, 0, 0}, letters));
}
BENCHMARK(BM_Initials)->Unit(benchmark::kMillisecond);

// The address is built from the name's second stem, so an address that holds 人民 belongs to a name
// that holds it too: the matches all come from names.
void BM_Keyword(benchmark::State& state)
{
    const Fixture& f = Shared();
    const QString keyword = QString::fromUtf8("人民");
    for (auto _ : state)
        benchmark::DoNotOptimize(f.index->byKeyword({1, 0, 0, 0}, keyword));
}
BENCHMARK(BM_Keyword)->Unit(benchmark::kMillisecond);

// Searches from the middle of the sheet, so that even the 5 km circle stays inside it. That circle
// has 100 times the area of the 500 m one and holds about 330 places of major 0 against 3.
void BM_Nearby(benchmark::State& state)
{
    const Fixture& f = Shared();
    const double radius = double(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(f.index->nearby({1, 0, 0, 0}, 116.35, 39.88, radius));
}
BENCHMARK(BM_Nearby)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace
