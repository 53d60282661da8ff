/*
 * Builds map sheets from formulas and seeded noise, then writes them to disk as a map store. A
 * sheet's shapes are laid out in metres around a city centre or in degrees on a lattice of
 * regions, turned into sheet coordinates, and added to a builder that the caller receives. Shapes
 * that must meet, such as crossing streets or neighbouring borders, are computed twice from the
 * same noise arguments and not stored. Random draws come from one generator per map, so adding,
 * removing or reordering a draw changes what is generated after it.
 */
#include "keldamap/tools/DemoMaps.h"

#include "sheet/GeoMath.h"
#include "sheet/SheetDirectory.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <random>

namespace kelda::demo {
namespace {

using FC = FeatureClass;

// A repeatable value in [-1, 1] for a lattice point.
double Noise(std::uint32_t seed, int i, int j)
{
    // The arithmetic is unsigned, so it wraps without undefined behaviour and negative lattice
    // indices are fine too. No state is kept: equal arguments give an equal value, whatever the
    // order of calls.
    std::uint32_t h =
        seed * 0x9E3779B1u ^ std::uint32_t(i) * 0x85EBCA77u ^ std::uint32_t(j) * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    // The low 24 bits, 0 to 16777215, divided by 8388607 run from 0 to about 2; taking away 1
    // centres the range on zero.
    return (h & 0xFFFFFF) / double(0x7FFFFF) - 1.0;
}

// Local metres around a centre to sheet coordinates.
struct Local
{
    double lon, lat;
    GeoPoint operator()(double x, double y) const
    {
        // A degree of longitude shrinks with the cosine of the latitude: at 39.9 N it is about
        // 85.4 km, so x = 854 gives 0.01 degree. The centre's latitude serves for all points,
        // which keeps a rectangle in metres a rectangle in degrees.
        return GeoPointFromDegrees(lon + x / (111319.49 * std::cos(lat * kPi / 180)),
                                   lat + y / 110574.0);
    }
};

// Corners run counterclockwise from (x0, y0) when x0 < x1 and y0 < y1. The first corner is not
// repeated at the end.
std::vector<GeoPoint> Rect(const Local& at, double x0, double y0, double x1, double y1)
{
    return {at(x0, y0), at(x1, y0), at(x1, y1), at(x0, y1)};
}

// Takes n points at equal steps of angle, counterclockwise from the east. Since k stops at n - 1,
// the ring is left open like that of Rect.
std::vector<GeoPoint> Ellipse(const Local& at, double cx, double cy, double rx, double ry, int n)
{
    std::vector<GeoPoint> ring;
    for (int k = 0; k < n; ++k) {
        const double a = 2 * kPi * k / n;
        ring.push_back(at(cx + rx * std::cos(a), cy + ry * std::sin(a)));
    }
    return ring;
}

// There are 40 stems, and the code below picks them with a literal % 40, so a change of the
// table's length must be carried there.
const char* const kStreetStems[] = {"人民", "解放", "中山", "建设", "和平", "胜利", "新华", "友谊",
                                    "光明", "长江", "黄河", "文化", "青年", "民主", "幸福", "东风",
                                    "朝阳", "复兴", "振兴", "团结", "工业", "学府", "花园", "滨河",
                                    "望江", "金桥", "玉泉", "春晖", "兴业", "明珠", "东方", "南湖",
                                    "北辰", "西苑", "安定", "永安", "长安", "育才", "红旗", "丰收"};
// Indexed by quadrant: bit 0 is set for east and bit 1 for north, so the order is southwest,
// southeast, northwest, northeast. MakeCity relies on this order wherever it derives a district
// from a position.
const char* const kDistrictNames[] = {"中山区", "新华区", "和平区", "长安区"};
const char* const kTownNames[] = {"东关镇", "西关镇", "南桥镇", "北岗镇",
                                  "柳河镇", "杏林镇", "石桥镇", "桃园镇"};

// Names of places of interest by major category; the subcategory is the position plus one.
const std::vector<std::vector<const char*>> kPlaceWords = {
    {"人民政府", "公安局", "税务局", "街道办事处"},
    {"邮政局", "图书馆", "公厕", "书店", "文化广场"},
    {"电影院", "体育馆", "公园", "博物馆"},
    {"停车场", "加油站", "收费站", "服务区", "汽修厂", "汽车站", "地铁站"},
    {"物流中心", "大厦", "公司", "批发市场", "超市"},
    {"大酒店", "宾馆", "饭店", "餐厅", "招待所"},
    {"大学", "中学", "小学", "幼儿园", "培训中心"},
    {"中国银行", "工商银行", "建设银行", "农业银行", "信用社", "保险公司"},
    {"人民医院", "中医院", "门诊部", "药店"},
    {"小区", "家政服务", "养老院", "派出所"},
    {"立交桥", "山", "岛"},
    {"服务中心", "营业厅"}};

} // namespace

// Works in metres from the centre, x to the east and y to the north. The generator is created
// after the streets and the river, which depend on noise or plain formulas; parks draw from it
// first and places of interest afterwards, so a different number of parks also moves the places.
SheetBuilder MakeCity(const CityOptions& o)
{
    SheetBuilder b(o.sheet, o.regionCode);
    const Local at{o.centreLon, o.centreLat};
    // Half of 12 km is 12 * 500 = 6000 m. The bounds, land and district areas reach 2000 m further
    // out than the urban area on all sides.
    const double hw = o.widthKm * 500, hh = o.heightKm * 500; // half sizes in metres
    b.setBounds([&] {
        const GeoPoint sw = at(-hw - 2000, -hh - 2000), ne = at(hw + 2000, hh + 2000);
        return GeoBox{sw.lon, sw.lat, ne.lon, ne.lat};
    }());

    const std::string city = "示例市";
    b.addArea(FC::Land, {Rect(at, -hw - 2000, -hh - 2000, hw + 2000, hh + 2000)});
    b.addArea(FC::RegionArea, {Rect(at, -hw - 2000, -hh - 2000, hw + 2000, hh + 2000)}, city,
              o.regionNumber);
    b.addArea(FC::Urban, {Rect(at, -hw, -hh, hw, hh)});
    b.addArea(FC::Industrial, {Rect(at, hw * 0.55, -hh * 0.95, hw * 0.95, -hh * 0.55)});

    // Four districts split at the centre lines.
    for (int q = 0; q < 4; ++q) {
        // For q = 2 with the default size, q % 2 = 0 gives x from -8000 to 0 and q / 2 = 1 gives y
        // from 0 to 6000: the northwest quarter.
        const double x0 = q % 2 ? 0 : -hw - 2000, x1 = q % 2 ? hw + 2000 : 0;
        const double y0 = q / 2 ? 0 : -hh - 2000, y1 = q / 2 ? hh + 2000 : 0;
        // The number must equal the one given to addCity for the same district further down;
        // region code 1 gives 101 to 104, and the city itself takes 100.
        b.addArea(FC::DistrictArea, {Rect(at, x0, y0, x1, y1)}, kDistrictNames[q],
                  o.regionCode * 100 + q + 1);
    }
    b.addLine(FC::DistrictBorder, {at(0, -hh - 2000), at(0, hh + 2000)});
    b.addLine(FC::DistrictBorder, {at(-hw - 2000, 0), at(hw + 2000, 0)});

    // Street grid. Junction (i, j) strays a little from the straight grid, the same for both
    // streets through it, so they meet.
    const double s = o.streetSpacingM;
    // The defaults give 12000 / 60 + 1 = 201 north-south streets and int(133.3) + 1 = 134
    // east-west ones. The last of those lies at -4000 + 133 * 60 = 3980, just inside the edge.
    const int nx = int(2 * hw / s) + 1, ny = int(2 * hh / s) + 1;
    // The second seed makes the shift in y independent of the shift in x; with one seed, junctions
    // would stray along a diagonal only.
    auto node = [&](int i, int j) {
        return at(-hw + i * s + o.jitterM * Noise(o.seed, i, j),
                  -hh + j * s + o.jitterM * Noise(o.seed + 1, i, j));
    };
    // The four tests exclude one another, so a street has one class whatever their order. Trunk
    // roads fall on 24, 72, 120 and so on, primary roads on 12, 36, 60, and half of all streets
    // that are left over by these patterns and the next two are not special: k = 0, 1, 2, 4 and 5
    // are residential.
    auto classOf = [](int k) {
        if (k % 48 == 24)
            return FC::Trunk;
        if (k % 24 == 12)
            return FC::Primary;
        if (k % 12 == 6)
            return FC::Secondary;
        if (k % 6 == 3)
            return FC::Tertiary;
        return FC::Residential;
    };
    // Since 7 and 40 share no factor, 40 successive streets get 40 different stems before names
    // repeat. k = 1 takes stem 7 and becomes 友谊路. The ending 路 occurs in both directions, but with
    // odd stems for north-south streets and even ones for the others, so no name serves both.
    auto nameOf = [](int k, bool northSouth) {
        const std::string stem = kStreetStems[(k * 7) % 40];
        return stem + (northSouth ? (k % 2 ? "路" : "大道") : (k % 2 ? "街" : "路"));
    };
    for (int i = 0; i < nx; ++i) {
        std::vector<GeoPoint> line;
        line.reserve(std::size_t(ny));
        for (int j = 0; j < ny; ++j)
            line.push_back(node(i, j));
        b.addRoad(classOf(i), line, nameOf(i, true));
    }
    for (int j = 0; j < ny; ++j) {
        std::vector<GeoPoint> line;
        line.reserve(std::size_t(nx));
        for (int i = 0; i < nx; ++i)
            line.push_back(node(i, j));
        // The offset of 100 starts these streets at stem 700 % 40 = 20. It is even, so the split
        // between odd and even stems described at nameOf holds.
        b.addRoad(classOf(j), line, nameOf(j + 100, false));
    }
    // An expressway ring with rounded corners.
    std::vector<GeoPoint> ring;
    // k runs through 160 so that the last point comes back to the first: a road is a line and has
    // to be closed by its own points, unlike the area rings.
    for (int k = 0; k <= 160; ++k) {
        const double a = 2 * kPi * k / 160;
        // pow of a negative base with a fractional exponent is not a number, so the size is raised
        // first and copysign restores the sign. At 45 degrees 0.707 becomes about 0.886, which
        // pushes the ring out towards the corner.
        const double c = std::cos(a), sn = std::sin(a);
        // A superellipse: nearly square, with round corners.
        const double x = hw * 0.82 * std::copysign(std::pow(std::fabs(c), 0.35), c);
        const double y = hh * 0.82 * std::copysign(std::pow(std::fabs(sn), 0.35), sn);
        ring.push_back(at(x, y));
    }
    b.addRoad(FC::Motorway, ring, "绕城高速", kToll);

    // A river through the city, a lake with its park, and smaller parks and campuses.
    std::vector<GeoPoint> north, south;
    for (int k = 0; k <= 120; ++k) {
        const double x = -hw - 2000 + (2 * hw + 4000) * k / 120;
        // The midline swings 600 m either way with a wavelength of about 11.3 km, and the banks
        // lie 70 m to the north and south of it.
        const double y = hh * 0.35 + 600 * std::sin(x / 1800.0);
        north.push_back(at(x, y + 70));
        south.push_back(at(x, y - 70));
    }
    std::vector<GeoPoint> river(north);
    // The south bank is appended backwards, from east to west, so the outline runs round the
    // water. In forward order it would cross itself.
    river.insert(river.end(), south.rbegin(), south.rend());
    b.addArea(FC::Water, {river}, "清河");
    // Repeats the midline formula at x = -hw / 2 so that the label lands in the water; the two
    // must change together.
    b.addLabel(FC::WaterLabel, at(-hw * 0.5, hh * 0.35 + 600 * std::sin(-hw * 0.5 / 1800.0)),
               "清河");
    // Park and lake share a centre, leaving a strip of parkland 400 m wide at the sides and 350 m
    // at the top and bottom.
    b.addArea(FC::Park, {Ellipse(at, -hw * 0.45, -hh * 0.4, 1300, 950, 48)}, "东湖公园");
    b.addArea(FC::Water, {Ellipse(at, -hw * 0.45, -hh * 0.4, 900, 600, 48)}, "东湖");
    // The numbers of mt19937 are fixed by the C++ standard but the results of the distributions
    // are not, so equal seeds promise equal sheets only with the same standard library.
    std::mt19937 rng(o.seed);
    // The upper limits stop at the last block with a street on its far side. Both need at least
    // two streets in each direction, as a distribution's range must not be reversed.
    std::uniform_int_distribution<int> bi(0, nx - 2), bj(0, ny - 2);
    // The defaults give 201 * 134 / 90 = 299 blocks, of which each third, from k = 0, is a named
    // campus. A block may be drawn more than once. The inset of 8 m leaves 44 m squares between
    // streets 60 m apart.
    for (int k = 0; k < int(nx * ny / 90); ++k) {
        const int i = bi(rng), j = bj(rng);
        const double x0 = -hw + i * s + 8, y0 = -hh + j * s + 8;
        b.addArea(k % 3 ? FC::Park : FC::Campus, {Rect(at, x0, y0, x0 + s - 16, y0 + s - 16)},
                  k % 3 ? "" : std::string(kStreetStems[k % 40]) + "学院");
    }
    // Buildings in the blocks around the centre.
    const int core = int(1500 / s);
    for (int i = nx / 2 - core; i < nx / 2 + core; ++i)
        for (int j = ny / 2 - core; j < ny / 2 + core; ++j) {
            const double x0 = -hw + i * s, y0 = -hh + j * s;
            for (int k = 0; k < 3; ++k) {
                // Three slots of (60 - 20) / 3 = 13.3 m each hold a building 9.3 m wide, the
                // middle one 8 m shorter. The walls stay at least 12 m from the straight grid
                // lines, more than the default 3 m by which streets stray.
                const double bx = x0 + 10 + k * (s - 20) / 3;
                b.addArea(FC::Building, {Rect(at, bx + 2, y0 + 12, bx + (s - 20) / 3 - 2,
                                              y0 + s - 12 - 8 * (k % 2))});
            }
        }

    // A railway across and a subway line.
    b.addLine(FC::Railway,
              {at(-hw - 2000, -hh * 0.8), at(-hw * 0.2, -hh * 0.1), at(hw * 0.4, hh * 0.2),
               at(hw + 2000, hh * 0.9)},
              "京广铁路");
    b.addLine(FC::Subway, {at(-hw * 0.7, hh * 0.1), at(0, hh * 0.1), at(0, -hh * 0.7)},
              "地铁1号线");

    // Seats: the city, its districts and towns.
    const std::uint16_t cityIndex =
        b.addCity(city, o.regionNumber, PlaceKind::CitySeat, o.regionCode * 100, at(0, 0));
    // One Place is reused for all seats, so a field set here stays in force until it is
    // overwritten. The index returned by addCity ties a place to its city or district and
    // therefore has to be obtained first.
    SheetBuilder::Place seat;
    seat.position = at(0, 0);
    seat.kind = PlaceKind::RegionSeat;
    seat.city = cityIndex;
    seat.rank = 1000;
    seat.name = city;
    b.addPlace(seat);
    std::uint16_t districts[4];
    for (int q = 0; q < 4; ++q) {
        const GeoPoint p = at((q % 2 ? 0.5 : -0.5) * hw, (q / 2 ? 0.5 : -0.5) * hh);
        districts[q] = b.addCity(kDistrictNames[q], o.regionNumber, PlaceKind::CountySeat,
                                 o.regionCode * 100 + q + 1, p);
        seat.position = p;
        seat.kind = PlaceKind::CountySeat;
        seat.city = districts[q];
        seat.rank = 500;
        seat.name = kDistrictNames[q];
        b.addPlace(seat);
    }
    for (int t = 0; t < 8; ++t) {
        const double a = 2 * kPi * t / 8;
        seat.position = at(hw * 0.7 * std::cos(a), hh * 0.7 * std::sin(a));
        seat.kind = PlaceKind::Town;
        // Builds the quadrant index from the signs of x and y. The town at 45 degrees gets 1 + 2 =
        // 3, the northeast; the one due east lies on the dividing line and, as its sine is not
        // above zero, falls to the southeast.
        seat.city = districts[(std::cos(a) > 0 ? 1 : 0) + (std::sin(a) > 0 ? 2 : 0)];
        seat.rank = 100;
        seat.name = kTownNames[t];
        b.addPlace(seat);
    }

    // Places of interest along the streets.
    std::uniform_real_distribution<double> ux(-hw, hw), uy(-hh, hh), side(-1, 1);
    // The limits match the twelve rows of kPlaceWords; a larger upper limit would read past the
    // table.
    std::uniform_int_distribution<int> major(0, 11);
    for (int k = 0; k < o.places; ++k) {
        SheetBuilder::Place p;
        const int m = major(rng);
        const auto& words = kPlaceWords[std::size_t(m)];
        const int w = int(rng() % words.size());
        // Beside a street: snap one coordinate near a grid line.
        double x = ux(rng), y = uy(rng);
        if (k % 2)
            x = std::round(x / s) * s + 12 * side(rng);
        else
            y = std::round(y / s) * s + 12 * side(rng);
        p.position = at(x, y);
        p.major = std::uint8_t(m);
        // Subcategories count from 1, except in major category 10, whose places carry 0 whatever
        // word they were given.
        p.sub = std::uint8_t(m == 10 ? 0 : w + 1);
        p.rank = std::uint16_t(rng() % 100);
        // The same quadrant rule as for the towns, applied after the snapping so that it fits the
        // final position.
        p.city = districts[(x > 0 ? 1 : 0) + (y > 0 ? 2 : 0)];
        p.name = std::string(kStreetStems[rng() % 40]) + words[std::size_t(w)];
        p.address = nameOf(int(rng() % 200), true) + std::to_string(rng() % 300 + 1) + "号";
        b.addPlace(p);
    }
    return b;
}

// Sheets are filled region by region from the southwest, eastwards and then northwards, with one
// generator for all of them. The expressways follow in a second pass because they need the seats
// of two regions.
std::vector<SheetBuilder> MakeCountry(std::uint32_t seed)
{
    struct Region
    {
        const char* name;
        int code;
    };
    // The 32 regions with their district codes, placed on a coarse 8 x 4 grid.
    static const Region kRegions[32] = {{"新疆维吾尔自治区", 3120},
                                        {"甘肃省", 2940},
                                        {"内蒙古自治区", 355},
                                        {"山西省", 224},
                                        {"河北省", 40},
                                        {"北京市", 1},
                                        {"辽宁省", 469},
                                        {"黑龙江省", 654},
                                        {"西藏自治区", 2741},
                                        {"青海省", 3041},
                                        {"宁夏回族自治区", 3093},
                                        {"陕西省", 2822},
                                        {"河南省", 1527},
                                        {"山东省", 1369},
                                        {"天津市", 22},
                                        {"吉林省", 584},
                                        {"四川省", 2294},
                                        {"重庆市", 2253},
                                        {"湖北省", 1704},
                                        {"安徽省", 1040},
                                        {"江苏省", 818},
                                        {"上海市", 3243},
                                        {"浙江省", 938},
                                        {"台湾省", 3235},
                                        {"云南省", 2595},
                                        {"贵州省", 2497},
                                        {"湖南省", 1821},
                                        {"江西省", 1258},
                                        {"福建省", 1163},
                                        {"广东省", 1958},
                                        {"广西壮族自治区", 2101},
                                        {"海南省", 2225}};
    // Region numbers of the search pages, by district code.
    static const std::map<int, int> kNumbers = {
        {1, 1},     {3243, 2},  {22, 3},    {2253, 4},  {355, 5},   {40, 6},    {469, 7},
        {584, 8},   {654, 9},   {818, 10},  {1040, 11}, {1369, 12}, {938, 13},  {1258, 14},
        {1163, 15}, {1821, 16}, {1704, 17}, {1527, 18}, {1958, 19}, {2101, 20}, {2497, 21},
        {2294, 22}, {2595, 23}, {2822, 24}, {2940, 25}, {3093, 26}, {3041, 27}, {3120, 28},
        {2741, 29}, {2225, 30}, {224, 31},  {3235, 32}};

    // The product of columns and rows must equal the 32 entries of kRegions, which are listed from
    // the north row down.
    constexpr int kCols = 8, kRows = 4;
    constexpr double kWest = 75, kEast = 133, kSouth = 20, kNorth = 52;
    constexpr int kSteps = 24; // points per cell edge
    const double cw = (kEast - kWest) / kCols, ch = (kNorth - kSouth) / kRows;
    // Lattice corners stray, edges wiggle; both are shared by the neighbouring regions.
    auto corner = [&](int c, int r) {
        // Corners on the rim move by up to about 0.6 degrees and inner ones by 1.2, small against
        // cells of 7.25 by 8 degrees, so neighbouring corners stay well apart.
        const bool outer = c == 0 || r == 0 || c == kCols || r == kRows;
        const double j = outer ? 0.6 : 1.2;
        return std::pair{kWest + c * cw + j * Noise(seed, c, r),
                         kSouth + r * ch + j * Noise(seed + 9, c, r)};
    };
    auto edge = [&](int c0, int r0, int c1, int r1) {
        const auto [x0, y0] = corner(c0, r0);
        const auto [x1, y1] = corner(c1, r1);
        std::vector<GeoPoint> pts;
        // The key depends on the end corners alone, so two regions asking for the same edge get
        // identical points and leave no gap. The right edge of column 0 and the left edge of
        // column 1 in row 0 are both edge(1, 0, 1, 1), with key 2 * 131 + 17 + 5 = 284.
        const int key = (c0 + c1) * 131 + (r0 + r1) * 17 + (c0 == c1 ? 5 : 0);
        for (int k = 0; k <= kSteps; ++k) {
            const double t = double(k) / kSteps;
            // Both ends stay unmoved so that the four edges of a region join at its corners.
            // Between them, a bow over the whole edge is added to a smaller shift of each point.
            const double wiggle = (k == 0 || k == kSteps)
                                      ? 0
                                      : 0.35 * Noise(seed + 3, key, k) +
                                            0.6 * std::sin(t * kPi) * Noise(seed + 4, key, 0);
            // The direction of the edge turned by 90 degrees; dividing by its length makes the
            // wiggle a distance in degrees.
            const double nxv = -(y1 - y0), nyv = x1 - x0;
            const double len = std::hypot(nxv, nyv);
            pts.push_back(GeoPointFromDegrees(x0 + (x1 - x0) * t + wiggle * nxv / len,
                                              y0 + (y1 - y0) * t + wiggle * nyv / len));
        }
        return pts;
    };

    std::vector<SheetBuilder> sheets;
    std::mt19937 rng(seed);
    std::vector<std::pair<double, double>> capitals(32);
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c) {
            // r counts from the south but the table from the north: r = 3, c = 5 gives index 5,
            // 北京市, and r = 0, c = 0 gives 24, 云南省.
            const int index = (kRows - 1 - r) * kCols + c;
            const Region& region = kRegions[index];
            // at throws when a code has no number, so a code changed in kRegions must be changed
            // in kNumbers as well.
            const int number = kNumbers.at(region.code);
            SheetBuilder b(5000 + index, region.code);
            // Outline: bottom, right, top (reversed), left (reversed).
            std::vector<GeoPoint> outline;
            // Drops the last point because the next edge starts there. Four edges of 25 points
            // become a ring of 96 without doubled corners. Reversal happens here, after edge has
            // been called in the direction that the neighbour uses too.
            auto append = [&](std::vector<GeoPoint> pts, bool reverse) {
                if (reverse)
                    std::reverse(pts.begin(), pts.end());
                outline.insert(outline.end(), pts.begin(), pts.end() - 1);
            };
            append(edge(c, r, c + 1, r), false);
            append(edge(c + 1, r, c + 1, r + 1), false);
            append(edge(c, r + 1, c + 1, r + 1), true);
            append(edge(c, r, c, r + 1), true);
            b.addArea(FC::Land, {outline});
            b.addArea(FC::RegionArea, {outline}, region.name, number);
            // Each inner border once, drawn by the region west or south of it.
            b.addLine(c + 1 < kCols ? FC::ProvinceBorder : FC::CountryBorder,
                      edge(c + 1, r, c + 1, r + 1));
            b.addLine(r + 1 < kRows ? FC::ProvinceBorder : FC::CountryBorder,
                      edge(c, r + 1, c + 1, r + 1));
            // The west and south rims have no neighbour beyond them to draw their border.
            if (c == 0)
                b.addLine(FC::CountryBorder, edge(c, r, c, r + 1));
            if (r == 0)
                b.addLine(FC::CountryBorder, edge(c, r, c + 1, r));

            const double cx = kWest + (c + 0.5) * cw, cy = kSouth + (r + 0.5) * ch;
            capitals[std::size_t(index)] = {cx + 0.8 * Noise(seed, index, 1),
                                            cy + 0.8 * Noise(seed, index, 2)};
            const auto [capLon, capLat] = capitals[std::size_t(index)];
            const std::uint16_t capitalCity =
                b.addCity(region.name, std::uint8_t(number), PlaceKind::CitySeat, region.code * 100,
                          GeoPointFromDegrees(capLon, capLat));
            SheetBuilder::Place seat;
            seat.position = GeoPointFromDegrees(capLon, capLat);
            seat.kind = region.code == 1 ? PlaceKind::Capital : PlaceKind::RegionSeat;
            seat.city = capitalCity;
            seat.rank = 1000;
            // These characters take three bytes each in UTF-8, so six bytes are the first two:
            // 黑龙江省 becomes 黑龙城. Another length could cut a character in half.
            seat.name = std::string(region.name).substr(0, 6) + "城";
            b.addPlace(seat);

            std::uniform_real_distribution<double> ox(-cw * 0.42, cw * 0.42),
                oy(-ch * 0.42, ch * 0.42);
            // The first 8 places are cities, the next 42 counties and the last 100 towns. Cities
            // get a city record and a road; the others keep the default city of a new Place.
            for (int k = 0; k < 150; ++k) {
                const double lon = cx + ox(rng), lat = cy + oy(rng);
                SheetBuilder::Place p;
                p.position = GeoPointFromDegrees(lon, lat);
                p.kind = k < 8    ? PlaceKind::CitySeat
                         : k < 50 ? PlaceKind::CountySeat
                                  : PlaceKind::Town;
                p.rank = std::uint16_t(rng() % 500);
                const std::string stem = kStreetStems[(index * 13 + k) % 40];
                p.name = stem + (k < 8 ? "市" : k < 50 ? "县" : "镇");
                if (k < 8) {
                    p.city = b.addCity(p.name, std::uint8_t(number), PlaceKind::CitySeat,
                                       region.code * 100 + k + 1, p.position);
                    // National roads from the regional seat to its cities.
                    std::vector<GeoPoint> road;
                    // The sine is zero at both ends, so the bends vanish there and the road joins
                    // the seat to the city.
                    for (int t = 0; t <= 12; ++t) {
                        const double f = t / 12.0;
                        road.push_back(
                            GeoPointFromDegrees(capLon + (lon - capLon) * f +
                                                    0.15 * std::sin(f * kPi) * Noise(seed, k, t),
                                                capLat + (lat - capLat) * f +
                                                    0.15 * std::sin(f * kPi) * Noise(seed, t, k)));
                    }
                    // Eight numbers are set aside per region, from 100 for index 0 to 355 for the
                    // last city of index 31, so none repeats.
                    b.addRoad(FC::Trunk, road, "G" + std::to_string(100 + index * 8 + k) + "国道");
                }
                b.addPlace(p);
            }
            // A river across the region from west to east.
            std::vector<GeoPoint> river;
            for (int t = 0; t <= 40; ++t) {
                const double f = t / 40.0;
                river.push_back(GeoPointFromDegrees(
                    kWest + c * cw + cw * f, cy - ch * 0.25 + 0.7 * std::sin(f * 7 + index)));
            }
            b.addLine(FC::River, river, std::string(kStreetStems[index % 40]) + "江");
            sheets.push_back(std::move(b));
        }

    // Expressways between neighbouring regional seats, each in the sheet where it starts.
    for (int index = 0; index < 32; ++index) {
        const int c = index % kCols, row = index / kCols;
        // Looking just east and south visits each neighbouring pair once; -1 marks the rim. This
        // gives 28 roads eastwards and 24 southwards.
        for (int other : {c + 1 < kCols ? index + 1 : -1, row + 1 < kRows ? index + kCols : -1}) {
            if (other < 0)
                continue;
            const auto [x0, y0] = capitals[std::size_t(index)];
            const auto [x1, y1] = capitals[std::size_t(other)];
            std::vector<GeoPoint> road;
            for (int t = 0; t <= 30; ++t) {
                const double f = t / 30.0;
                road.push_back(GeoPointFromDegrees(
                    x0 + (x1 - x0) * f + 0.4 * std::sin(f * kPi * 2) * Noise(seed, index, other),
                    y0 + (y1 - y0) * f + 0.4 * std::sin(f * kPi) * Noise(seed, other, index)));
            }
            // Sheets are laid out top row first.
            const int sheetIndex = (kRows - 1 - row) * kCols + c;
            sheets[std::size_t(sheetIndex)].addRoad(
                FC::Motorway, road,
                "G" + std::to_string(index * 2 + (other == index + 1 ? 1 : 2)) + "高速", kToll);
        }
    }
    return sheets;
}

// The builders are borrowed and must outlive the call. The first sheet that fails ends the work,
// leaving the sheets already written in place.
bool WriteStore(const std::filesystem::path& programFolder, const std::vector<StoreSheet>& sheets,
                std::string* error)
{
    const std::filesystem::path map = programFolder / "map";
    std::vector<SheetDirectoryEntry> directory;
    for (const StoreSheet& s : sheets) {
        const SheetIdentity& id = s.builder->identity();
        if (!s.builder->write(map / std::to_string(id.region), s.version, s.name, error))
            return false;
        directory.push_back({id.sheet, id.region, s.name});
    }
    // Written last, so a new directory lists sheets whose own files were written successfully.
    return WriteSheetDirectory(map / kSheetDirectoryFileName, directory, error);
}

} // namespace kelda::demo
