/*
 * Plans the sample sheets and builds their contents: an overview of the whole country and detailed
 * sheets for four cities. LoadSampleInputs gathers the source data, SampleSheetPlan describes the
 * sheets, and BuildSheet hands a description to BuildOverview or BuildDetailed. Both feed areas,
 * borders, cities, roads and places to a SheetBuilder and return its content together with the
 * roads, and both end the national roads at a city's terminusRing. Random streams are seeded from
 * fixed texts, names and the edition, not from the clock.
 */
#include "SampleSheets.h"

#include "Districts.h"
#include "Random.h"
#include "sheet/GeoMath.h"
#include "sheet/SheetBuilder.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <set>
#include <unordered_set>

namespace samplemap {
namespace {

using kelda::FeatureClass;
using kelda::GeoPoint;
using kelda::PlaceKind;

// Packs a point as Key in RoadNetwork.cpp does. Border points collected here are looked up there
// under that key, so the two must change together.
std::uint64_t Key(GeoPoint p)
{
    return (std::uint64_t(std::uint32_t(p.lon)) << 32) | std::uint32_t(p.lat);
}

// Returns the points as stored, without repeating the first one. Callers that draw the ring as a
// border line append it themselves.
std::vector<GeoPoint> RingUnits(const Ring& ring)
{
    return ToUnits(std::vector<Vec2>(ring.begin(), ring.end()));
}

std::vector<std::vector<GeoPoint>> PolygonUnits(const Polygon& polygon)
{
    std::vector<std::vector<GeoPoint>> out;
    for (const Ring& r : polygon)
        out.push_back(RingUnits(r));
    return out;
}

Vec2 Degrees(GeoPoint p)
{
    return {kelda::UnitsToDegrees(p.lon), kelda::UnitsToDegrees(p.lat)};
}

kelda::GeoBox UnitsBox(const Box& b)
{
    const GeoPoint lo = kelda::GeoPointFromDegrees(b.minX, b.minY);
    const GeoPoint hi = kelda::GeoPointFromDegrees(b.maxX, b.maxY);
    return {lo.lon, lo.lat, hi.lon, hi.lat};
}

Ring BoxRing(const Box& b)
{
    return {{b.minX, b.minY}, {b.maxX, b.minY}, {b.maxX, b.maxY}, {b.minX, b.maxY}};
}

// Where a district's name goes: the centroid of its largest ring when that lies inside the
// district, else the seat.
Vec2 LabelPoint(const Polygon& cell, Vec2 seat)
{
    const Ring* best = nullptr;
    for (const Ring& r : cell)
        if (!best || std::abs(SignedArea(r)) > std::abs(SignedArea(*best)))
            best = &r;
    if (!best)
        return seat;
    // Shoelace centroid: a ends as twice the signed area, hence the divisor 3a. For the square
    // (0,0), (2,0), (2,2), (0,2), a is 8 and cx and cy are both 24, which gives (1,1). Orientation
    // does not matter, because the three sums change sign together. A ring without area falls back
    // to the seat.
    double a = 0, cx = 0, cy = 0;
    for (std::size_t i = 0, n = best->size(); i < n; ++i) {
        const Vec2 p0 = (*best)[i], p1 = (*best)[(i + 1) % n];
        const double c = Cross(p0, p1);
        a += c;
        cx += (p0.x + p1.x) * c;
        cy += (p0.y + p1.y) * c;
    }
    const Vec2 centroid = a == 0 ? seat : Vec2{cx / (3 * a), cy / (3 * a)};
    return Contains(cell, centroid) ? centroid : seat;
}

std::string FirstCharacter(const std::string& utf8)
{
    const auto cps = CodePoints(utf8);
    return cps.empty() ? std::string() : Utf8Of(cps[0]);
}

// Township seats and populated places both become Town. Callers that count a populated place as a
// city choose CitySeat themselves instead of asking here.
PlaceKind KindOf(SettlementLevel level)
{
    switch (level) {
    case SettlementLevel::Capital:
        return PlaceKind::Capital;
    case SettlementLevel::RegionSeat:
        return PlaceKind::RegionSeat;
    case SettlementLevel::CitySeat:
        return PlaceKind::CitySeat;
    case SettlementLevel::CountySeat:
        return PlaceKind::CountySeat;
    case SettlementLevel::TownshipSeat:
    case SettlementLevel::Populated:
        break;
    }
    return PlaceKind::Town;
}

std::uint16_t RankOf(PlaceKind kind)
{
    switch (kind) {
    case PlaceKind::Capital:
        return 1000;
    case PlaceKind::RegionSeat:
        return 900;
    case PlaceKind::CitySeat:
        return 700;
    case PlaceKind::CountySeat:
        return 500;
    default:
        return 300;
    }
}

// Uses the listed name for the airport's iata code if there is one, else that of the nearest
// settlement of county level or above: 大同市 gives 大同机场. Without such a settlement the result is
// empty, which addPlace in BuildOverview refuses.
std::string AirportName(const SourceData& data, const Airport& a)
{
    if (auto it = data.airportNames.find(a.iata); it != data.airportNames.end())
        return it->second;
    const Settlement* best = nullptr;
    double bestD = 1e300;
    const LocalMetric metric(a.point.y);
    for (const Settlement& s : data.settlements)
        if (s.level <= SettlementLevel::CountySeat) {
            const double d = metric.distance(s.point, a.point);
            if (d < bestD) {
                bestD = d;
                best = &s;
            }
        }
    if (!best)
        return {};
    std::string name = best->name;
    for (const char* suffix : {"市", "县", "区", "地区", "街道", "镇"})
        name = WithoutSuffix(name, suffix);
    return name + "机场";
}

// Region phone codes, by region number.
std::string AreaCodeOf(int region)
{
    // Indexed by region - 1, so region 1 gives 010 and region 3 gives 022; the order must follow
    // the region numbers. Numbers outside 1 to 32 fall back to 010.
    static const char* const codes[] = {
        "010",  "021",  "022",  "023",  "0471", "0311", "024",  "0431", "0451", "025",  "0551",
        "0531", "0571", "0791", "0591", "0731", "027",  "0371", "020",  "0771", "0851", "028",
        "0871", "029",  "0931", "0951", "0971", "0991", "0891", "0898", "0351", "02"};
    return region >= 1 && region <= 32 ? codes[region - 1] : "010";
}

// A winding road between two settlements, a point every 300 m.
std::vector<Vec2> CountryRoad(Vec2 a, Vec2 b, Random& rng)
{
    const LocalMetric metric((a.y + b.y) / 2);
    const double length = metric.distance(a, b);
    // A road of 3000 m gets 10 pieces and 11 points; one of 400 m still gets 2 pieces, so that it
    // has an inner point to bend.
    const int n = std::max(2, int(length / 300));
    const double k1 = rng.uniform(-0.06, 0.06), k2 = rng.uniform(-0.03, 0.03);
    const Vec2 dir{(b.x - a.x) * metric.metresPerDegreeX, (b.y - a.y) * metric.metresPerDegreeY};
    const Vec2 normal{-dir.y / length, dir.x / length};
    std::vector<Vec2> out;
    for (int i = 0; i <= n; ++i) {
        const double t = double(i) / n;
        // Adds a single bow of up to 6 percent of the length and an S-curve of up to 3 percent.
        // Both sines are zero at t = 0 and t = 1, so the road meets its settlements without a
        // jump.
        const double off =
            length * (k1 * std::sin(kelda::kPi * t) + k2 * std::sin(2 * kelda::kPi * t));
        out.push_back(metric.offset(Lerp(a, b, t), normal.x * off, normal.y * off));
    }
    // Rounding in the sine and the offset can move the ends slightly; restoring the exact points
    // lets roads that meet at a seat share one node.
    out.front() = a;
    out.back() = b;
    return out;
}

struct RuralNode
{
    Vec2 point;
    std::string name;
    bool county;
};

// County and township roads: a Gabriel graph of the seats plus its minimum spanning tree.
std::vector<Road> RuralRoads(const std::vector<RuralNode>& nodes, const std::string& seed)
{
    std::vector<Road> out;
    const std::size_t n = nodes.size();
    if (n < 2)
        return out;
    const LocalMetric metric(nodes[0].point.y);
    std::vector<std::vector<double>> dist(n, std::vector<double>(n));
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j)
            dist[i][j] = metric.distance(nodes[i].point, nodes[j].point);
    std::set<std::pair<std::size_t, std::size_t>> edges;
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j) {
            // Two county seats may be linked directly over up to 45 km, other pairs over up to 18
            // km. A longer link can come only from the spanning tree below.
            const double limit = nodes[i].county && nodes[j].county ? 45000 : 18000;
            if (dist[i][j] > limit)
                continue;
            bool gabriel = true;
            // A third seat inside the circle with i-j as its diameter blocks the edge. With i and
            // j 10 km apart and k at 6 and 7 km from them, 36 + 49 = 85 is below 100, so the way
            // leads through k.
            for (std::size_t k = 0; k < n && gabriel; ++k)
                if (k != i && k != j &&
                    dist[i][k] * dist[i][k] + dist[j][k] * dist[j][k] < dist[i][j] * dist[i][j])
                    gabriel = false;
            if (gabriel)
                edges.insert({i, j});
        }
    // Prim's tree keeps every seat reachable even where the Gabriel edges are too long.
    std::vector<char> inTree(n, 0);
    std::vector<double> best(n, 1e300);
    std::vector<std::size_t> from(n, 0);
    best[0] = 0;
    // The first step picks node 0, which has no predecessor, so edges are added from the second
    // step on. Pairs are stored with the lower index first, so the set absorbs links that the
    // Gabriel test already found.
    for (std::size_t step = 0; step < n; ++step) {
        std::size_t u = n;
        for (std::size_t v = 0; v < n; ++v)
            if (!inTree[v] && (u == n || best[v] < best[u]))
                u = v;
        inTree[u] = 1;
        if (step > 0)
            edges.insert({std::min(u, from[u]), std::max(u, from[u])});
        for (std::size_t v = 0; v < n; ++v)
            if (!inTree[v] && dist[u][v] < best[v]) {
                best[v] = dist[u][v];
                from[v] = u;
            }
    }
    for (const auto& [i, j] : edges) {
        const RuralNode& a = nodes[i];
        const RuralNode& b = nodes[j];
        // A stream of its own ties the road's shape to the seed and the two names, so adding or
        // removing another seat does not change its curve.
        Random rng(seed + a.name + b.name);
        Road r;
        const bool county = a.county && b.county;
        // A link between two county seats has arterial grade and can join limited-access roads; a
        // link with a township is local and, by MayJoin, passes them without a junction.
        r.cls = county ? FeatureClass::Secondary : FeatureClass::Tertiary;
        r.grade = county ? kArterial : kLocal;
        r.name = FirstCharacter(a.name) + FirstCharacter(b.name) + (county ? "路" : "线");
        r.points = ToUnits(CountryRoad(a.point, b.point, rng));
        out.push_back(std::move(r));
    }
    return out;
}

// Takes class, grade and name from n but the geometry from points, because clipping can split one
// national road into several pieces. Motorways are marked as toll roads.
Road FromNational(const NationalRoad& n, const std::vector<Vec2>& points)
{
    Road r;
    r.cls = n.cls;
    r.grade = n.grade;
    r.name = n.name;
    r.points = ToUnits(points);
    if (n.cls == FeatureClass::Motorway)
        r.flags |= kelda::kToll;
    return r;
}

void AddRoads(kelda::SheetBuilder& b, const std::vector<Road>& roads)
{
    for (const Road& r : roads)
        b.addRoad(r.cls, r.points, r.name, r.flags, r.speedKmh);
}

// Works on finished content, since the nodes are read from what SheetBuilder::build returned.
// Matching is by exact position in units; a border point without a node there is passed over.
void MarkBorderNodes(kelda::SheetContent& content, const std::unordered_set<std::uint64_t>& at)
{
    for (kelda::RoadNode& node : content.roads.nodes)
        if (at.count(Key(node.position)))
            node.flags |= kelda::kBorderNode;
}

// Cities are added before places, because a place refers to its city by the index that addCity
// returned. No edition is taken, so the one given to BuildSheet has no effect on this sheet.
BuiltSheet BuildOverview(const SampleInputs& in, const SheetSpec& params)
{
    const SourceData& data = in.data;
    kelda::SheetBuilder b(params.sheet, params.regionCode);
    Box all;
    for (const Region& r : data.regions)
        if (r.number > 0) {
            all.extend({r.bounds.minX, r.bounds.minY});
            all.extend({r.bounds.maxX, r.bounds.maxY});
        }
    b.setBounds(UnitsBox(all));

    for (const Region& r : data.regions) {
        if (r.number == 0)
            continue;
        b.addArea(FeatureClass::Land, PolygonUnits(r.outline));
        b.addArea(FeatureClass::RegionArea, PolygonUnits(r.outline), r.label, r.number);
        for (const Ring& ring : r.outline) {
            // RingUnits leaves the ring open; without the repeated first point the border line
            // would lack its last side.
            auto line = RingUnits(ring);
            line.push_back(line.front());
            b.addLine(FeatureClass::ProvinceBorder, line);
        }
    }
    for (const OtherLand& land : data.otherLand)
        b.addArea(FeatureClass::Land, PolygonUnits(land.outline), land.name);
    for (const Polygon& land : data.foreignLand)
        b.addArea(FeatureClass::ForeignLand, PolygonUnits(land));

    // Cities: the region seats and city seats, and prefecture areas around them.
    std::vector<const Settlement*> seats;
    // Keeps the first settlement of a name and drops later ones, across the whole country. A
    // populated place counts as a city when its name ends in 市 and it has at least 200000 people.
    std::set<std::string> seatNames;
    for (const Settlement& s : data.settlements)
        if (s.region > 0 && (s.level <= SettlementLevel::CitySeat ||
                             (s.level == SettlementLevel::Populated && EndsWith(s.name, "市") &&
                              s.population >= 200000)))
            if (seatNames.insert(s.name).second)
                seats.push_back(&s);
    std::vector<std::uint16_t> cityIndex(seats.size());
    for (int region = 1; region <= 32; ++region) {
        std::vector<Vec2> points;
        std::vector<std::size_t> which;
        for (std::size_t i = 0; i < seats.size(); ++i)
            if (seats[i]->region == region) {
                points.push_back(seats[i]->point);
                which.push_back(i);
            }
        // cells[k] belongs to points[k], and which[k] leads from there back to the full list of
        // seats. cityIndex is filled through it and stays parallel to seats for nearestCity.
        const auto cells = VoronoiCells(points, data.regionByNumber(region).outline);
        // With gbCode 11 the first city gets 11 * 10000 + 9000 + 1 = 119001. Numbers follow the
        // order of the settlements in the source, so reordering those renumbers the cities.
        const int gb = std::stoi(data.regionByNumber(region).gbCode);
        for (std::size_t k = 0; k < which.size(); ++k) {
            const Settlement& s = *seats[which[k]];
            // The source has no division codes for the prefectures: number them within the
            // province above the range GB/T 2260 uses for cities (xx90yy).
            const int code = gb * 10000 + 9000 + int(k) + 1;
            const PlaceKind kind =
                s.level == SettlementLevel::Populated ? PlaceKind::CitySeat : KindOf(s.level);
            cityIndex[which[k]] = b.addCity(s.name, std::uint8_t(region), kind, code,
                                            kelda::GeoPointFromDegrees(s.point.x, s.point.y));
            if (!cells[k].empty()) {
                b.addArea(FeatureClass::DistrictArea, PolygonUnits(cells[k]), s.name, code);
                for (const Ring& ring : cells[k]) {
                    auto line = RingUnits(ring);
                    line.push_back(line.front());
                    b.addLine(FeatureClass::DistrictBorder, line);
                }
            }
        }
    }

    // Roads: the whole national network, joined where it crosses.
    // The detailed sheets draw the cities' streets: the national roads stop at their rings there
    // as they do on the detailed sheets, so the two never disagree inside a city.
    std::vector<Polygon> cores;
    for (const SheetSpec& s : SampleSheetPlan(data))
        if (!s.overview())
            cores.push_back({RingOutline(s.city, std::size_t(s.city.terminusRing))});
    std::vector<Road> roads;
    for (const NationalRoad& n : in.national) {
        std::vector<std::vector<Vec2>> pieces{n.points};
        // Each core cuts what the earlier ones left, so a road through two cities can end as three
        // pieces, and one that lies wholly inside a core leaves none.
        for (const Polygon& core : cores) {
            std::vector<std::vector<Vec2>> outside;
            for (const auto& p : pieces)
                for (auto& q : ClipPolyline(p, core, false, 25))
                    outside.push_back(std::move(q));
            pieces = std::move(outside);
        }
        for (const auto& p : pieces)
            roads.push_back(FromNational(n, p));
    }
    // The cells are much larger than the 2000 units used for the streets of a detailed sheet,
    // which keeps long national segments from being listed in a huge number of them.
    JoinCrossings(roads, 60000);
    AddRoads(b, roads);

    // Places: seats (cities and counties), airports, stations, islands and mountains.
    auto nearestCity = [&](Vec2 p, int region) {
        // Considers seats of the same region only, so a place near a provincial border is not
        // filed under a closer city across it. A region without seats gives kNoCity.
        std::uint16_t best = kelda::kNoCity;
        double bestD = 1e300;
        const LocalMetric metric(p.y);
        for (std::size_t i = 0; i < seats.size(); ++i)
            if (seats[i]->region == region) {
                const double d = metric.distance(seats[i]->point, p);
                if (d < bestD) {
                    bestD = d;
                    best = cityIndex[i];
                }
            }
        return best;
    };
    std::set<std::string> used;
    // Duplicates are judged by name and kind together: a city and a point of interest may share a
    // name, while a second place of the same kind is dropped. The order of the calls below thus
    // decides which one stays. Where regionAt gives 0, the place has neither city nor phone.
    auto addPlace = [&](Vec2 p, PlaceKind kind, int major, int sub, const std::string& name,
                        std::uint16_t rank, const std::string& address, Random& rng) {
        std::string initials;
        const int region = data.regionAt(p);
        if (name.empty() || !in.pinyin.initialsOf(name, initials) ||
            !used.insert(name + std::to_string(int(kind))).second)
            return;
        kelda::SheetBuilder::Place place;
        place.position = kelda::GeoPointFromDegrees(p.x, p.y);
        place.kind = kind;
        place.major = std::uint8_t(major);
        place.sub = std::uint8_t(sub);
        place.city = region ? nearestCity(p, region) : kelda::kNoCity;
        place.rank = rank;
        place.name = name;
        place.initials = initials;
        place.address = address;
        if (kind == PlaceKind::PointOfInterest && region)
            place.phone = PlaceGenerator::PhoneNumber(AreaCodeOf(region), rng);
        b.addPlace(place);
    };
    // One stream serves the airports and stations below in turn, so an added airport shifts the
    // phone numbers and station positions after it.
    Random rng("overview places");
    for (const Settlement* s : seats) {
        const PlaceKind kind =
            s->level == SettlementLevel::Populated ? PlaceKind::CitySeat : KindOf(s->level);
        addPlace(s->point, kind, 0, 0, s->name, RankOf(kind), data.regionByNumber(s->region).label,
                 rng);
    }
    for (const Settlement& s : data.settlements)
        if (s.region > 0 && s.level == SettlementLevel::CountySeat)
            addPlace(s.point, PlaceKind::CountySeat, 0, 0, s.name, RankOf(PlaceKind::CountySeat),
                     data.regionByNumber(s.region).label, rng);
    for (const Airport& a : data.airports) {
        const int region = data.regionAt(a.point);
        if (region)
            addPlace(a.point, PlaceKind::PointOfInterest, 3, 12, AirportName(data, a),
                     a.large ? 800 : 400, data.regionByNumber(region).label, rng);
    }
    for (const Region& r : data.regions)
        if (r.number > 0 && r.number != 32) {
            const LocalMetric metric(r.capitalPoint.y);
            const Vec2 p =
                metric.offset(r.capitalPoint, rng.uniform(-3000, 3000), rng.uniform(-3000, 3000));
            addPlace(p, PlaceKind::PointOfInterest, 3, 10, r.capital + "站", 600, r.label, rng);
        }
    for (const Landmark& m : in.landmarks)
        if (m.sheet == "全国")
            addPlace(m.point, PlaceKind::PointOfInterest, m.major, m.sub, m.name, 600, "", rng);

    BuiltSheet out;
    out.content = b.build();
    out.roads = std::move(roads);
    return out;
}

// The order of the steps matters: roads from all sources are collected before they are joined, and
// places come last because the generator reads the joined roads. edition enters the place
// generation alone, so two editions of a sheet have the same areas and roads.
BuiltSheet BuildDetailed(const SampleInputs& in, const SheetSpec& params, int edition)
{
    const SourceData& data = in.data;
    const Region& region = data.regionByNumber(params.regionNumber);
    Polygon land = region.outline;
    Box bounds = region.bounds;
    // The clip replaces the region's box and trims the land. The province border below is still
    // drawn from the full outline, so the edges of the clip box do not appear as a border.
    if (params.clip) {
        land = ClipToConvex(land, BoxRing(*params.clip));
        bounds = *params.clip;
    }

    // Districts of the city, and the seats of neighbouring cities that bound them.
    std::vector<DistrictSeat> districts;
    // rfind at position 0 tests for a prefix: 4401 accepts the code 440106 and refuses 440303.
    for (const DistrictSeat& d : data.districts)
        if (std::to_string(d.code).rfind(params.districtPrefix, 0) == 0)
            districts.push_back(d);
    // The districts' seats come first and neighbouring cities after them. An index below
    // districts.size() therefore fits districts, cells and cityOf alike, and a higher one means a
    // neighbour.
    std::vector<Vec2> seats;
    seats.reserve(districts.size());
    for (const DistrictSeat& d : districts)
        seats.push_back(d.seat);
    // On a clipped sheet, cities beyond the districts become extra seats, so that their
    // surroundings do not fall to the outermost district. Such a city must lie more than 25 km
    // from the nearest seat so far, and that seat must be a district's, so a place close to a
    // neighbour already added is passed over.
    if (params.clip)
        for (const Settlement& s : data.settlements)
            if (s.region == params.regionNumber &&
                (s.level == SettlementLevel::CitySeat ||
                 (s.level == SettlementLevel::Populated && EndsWith(s.name, "市"))) &&
                NearestSeat(seats, s.point) < districts.size() &&
                LocalMetric(s.point.y).distance(seats[NearestSeat(seats, s.point)], s.point) >
                    25000)
                seats.push_back(s.point);
    const auto cells = VoronoiCells(seats, land);
    auto districtIndex = [&](Vec2 p) {
        const std::size_t i = NearestSeat(seats, p);
        return i < districts.size() ? int(i) : -1;
    };
    // The city a place is filed under: its district, or the nearest one outside the districts.
    const std::vector<Vec2> ownSeats(seats.begin(), seats.begin() + long(districts.size()));
    auto placeDistrict = [&](Vec2 p) { return int(NearestSeat(ownSeats, p)); };

    kelda::SheetBuilder b(params.sheet, params.regionCode);
    b.setBounds(UnitsBox(bounds));
    b.addArea(FeatureClass::Land, PolygonUnits(land));
    b.addArea(FeatureClass::RegionArea, PolygonUnits(land), region.label, params.regionNumber);
    for (const Ring& ring : region.outline) {
        auto line = RingUnits(ring);
        line.push_back(line.front());
        b.addLine(FeatureClass::ProvinceBorder, line);
    }
    std::vector<std::uint16_t> cityOf(districts.size());
    // The loop ends with the districts: the cells of neighbouring cities shape the borders but are
    // not drawn as districts themselves.
    for (std::size_t i = 0; i < districts.size(); ++i) {
        const DistrictSeat& d = districts[i];
        cityOf[i] = b.addCity(d.name, std::uint8_t(params.regionNumber), PlaceKind::CountySeat,
                              d.code, kelda::GeoPointFromDegrees(d.seat.x, d.seat.y));
        if (cells[i].empty())
            continue;
        b.addArea(FeatureClass::DistrictArea, PolygonUnits(cells[i]), d.name, d.code);
        const Vec2 label = LabelPoint(cells[i], d.seat);
        b.addLabel(FeatureClass::AreaLabel, kelda::GeoPointFromDegrees(label.x, label.y), d.name);
        for (const Ring& ring : cells[i]) {
            auto line = RingUnits(ring);
            line.push_back(line.front());
            b.addLine(FeatureClass::DistrictBorder, line);
        }
    }

    // Streets of the city, named after the real streets of each district.
    std::map<int, std::vector<std::string>> pools;
    for (const DistrictSeat& d : districts)
        if (auto it = data.streetNames.find(d.code); it != data.streetNames.end())
            pools[d.code] = it->second;
    StreetNames names(pools, params.name);
    // The callback returns the code of the district around a point, the same key that pools uses,
    // or 0 in a neighbouring city's cell.
    CityLayout city = BuildCity(params.city, names, [&](Vec2 p) {
        const int i = districtIndex(p);
        return i < 0 ? 0 : districts[std::size_t(i)].code;
    });
    std::vector<Road> roads = std::move(city.roads);
    b.addArea(FeatureClass::Urban, {RingUnits(city.zone)}, "");
    for (const Park& park : city.parks)
        b.addArea(FeatureClass::Park, {RingUnits(park.outline)}, park.name);

    // The national network inside the region, ending at the city's terminus ring.
    std::unordered_set<std::uint64_t> borderPoints;
    const Polygon terminus{city.rings[std::size_t(params.city.terminusRing)]};
    const Polygon clipBox{BoxRing(bounds)};
    for (const NationalRoad& n : NationalRoadsIn(in.national, params.regionNumber)) {
        std::vector<std::vector<Vec2>> pieces{n.points};
        if (n.startsAtBorder)
            borderPoints.insert(
                Key(kelda::GeoPointFromDegrees(n.points.front().x, n.points.front().y)));
        if (n.endsAtBorder)
            borderPoints.insert(
                Key(kelda::GeoPointFromDegrees(n.points.back().x, n.points.back().y)));
        if (params.clip) {
            // Where the sheet's edge cuts a road, the overview's part of it goes on.
            std::vector<std::vector<Vec2>> inside;
            for (const auto& p : pieces)
                for (auto& q : ClipPolyline(p, clipBox, true, 0)) {
                    for (Vec2 end : {q.front(), q.back()})
                        borderPoints.insert(Key(kelda::GeoPointFromDegrees(end.x, end.y)));
                    inside.push_back(std::move(q));
                }
            pieces = std::move(inside);
        }
        // The ends made at the terminus ring are not entered in borderPoints, because the road
        // does not leave the sheet there.
        for (const auto& p : pieces)
            for (const auto& q : ClipPolyline(p, terminus, false, 25))
                roads.push_back(FromNational(n, q));
    }

    // County and township roads outside the city.
    std::vector<RuralNode> rural;
    const Polygon zone{city.zone};
    std::vector<const Settlement*> townships;
    for (const Settlement& s : data.settlements) {
        // Takes this region's township, county and city seats outside the street zone. The
        // comparisons rely on SettlementLevel running from the highest level down, so <=
        // RegionSeat also covers the capital.
        if (s.region != params.regionNumber || (params.clip && !params.clip->contains(s.point)) ||
            Contains(zone, s.point) || s.level == SettlementLevel::Populated ||
            s.level <= SettlementLevel::RegionSeat)
            continue;
        rural.push_back({s.point, s.name, s.level <= SettlementLevel::CountySeat});
        townships.push_back(&s);
    }
    for (const DistrictSeat& d : districts)
        if (!Contains(zone, d.seat) && Contains(land, d.seat))
            rural.push_back({d.seat, d.name, true});
    // RuralRoads uses the node order for road names, seeds and the start of its tree, so sorting
    // by position makes the roads independent of the order in the source.
    std::sort(rural.begin(), rural.end(), [](const RuralNode& x, const RuralNode& y) {
        return x.point.x < y.point.x || (x.point.x == y.point.x && x.point.y < y.point.y);
    });
    // Connectors from the seats near the city to its edge.
    std::vector<Road> countryRoads = RuralRoads(rural, params.name);
    const LocalMetric metric(params.city.centre.y);
    for (const RuralNode& node : rural) {
        // The distance is taken to the zone's corners, not its sides. The connector is drawn all
        // the way to the centre, and the clipping below removes the part inside the zone.
        double nearest = 1e300;
        for (Vec2 p : city.zone)
            nearest = std::min(nearest, metric.distance(p, node.point));
        if (nearest > 9000)
            continue;
        Random rng(params.name + node.name + "connector");
        Road r;
        r.cls = node.county ? FeatureClass::Secondary : FeatureClass::Tertiary;
        r.grade = node.county ? kArterial : kLocal;
        r.name = FirstCharacter(node.name) + FirstCharacter(params.cityShort) + "路";
        r.points = ToUnits(CountryRoad(node.point, params.city.centre, rng));
        countryRoads.push_back(std::move(r));
    }
    for (Road& r : countryRoads) {
        std::vector<Vec2> pts;
        for (GeoPoint p : r.points)
            pts.push_back(Degrees(p));
        // One road can leave several pieces, which share its class, name and grade.
        for (const auto& inLand : ClipPolyline(pts, land, true, 0))
            for (const auto& outside : ClipPolyline(inLand, zone, false, 25)) {
                Road piece = r;
                piece.points = ToUnits(outside);
                roads.push_back(std::move(piece));
            }
    }

    // Crossings have to become shared points first, because KeepLargestComponent sees roads as
    // connected only through those. The builder gets the roads last, so that dropped ones do not
    // enter the sheet.
    JoinCrossings(roads, 2000);
    TrimStubs(roads, 40, borderPoints);
    KeepLargestComponent(roads, borderPoints);
    AddRoads(b, roads);

    // Places: seats, airports, landmarks and the generated places of interest.
    Random rng(params.name + "places" + std::to_string(edition));
    std::set<std::string> used;
    // A place's district is an index into districts; cityOf turns it into the builder's city
    // index, and a negative one becomes kNoCity. Names without initials are dropped.
    auto addPlace = [&](const GeneratedPlace& g) {
        std::string initials;
        if (!in.pinyin.initialsOf(g.name, initials))
            return;
        kelda::SheetBuilder::Place p;
        p.position = kelda::GeoPointFromDegrees(g.point.x, g.point.y);
        p.kind = g.kind;
        p.major = g.major;
        p.sub = g.sub;
        p.city = g.district >= 0 ? cityOf[std::size_t(g.district)] : kelda::kNoCity;
        p.rank = g.rank;
        p.name = g.name;
        p.initials = initials;
        p.address = g.address;
        p.phone = g.phone;
        b.addPlace(p);
    };
    for (const Settlement& s : data.settlements)
        if (s.region == params.regionNumber && Contains(land, s.point) &&
            s.level != SettlementLevel::Populated) {
            GeneratedPlace g;
            g.point = s.point;
            g.kind = KindOf(s.level);
            g.rank = RankOf(g.kind);
            g.name = s.name;
            g.district = placeDistrict(s.point);
            g.address = region.label;
            addPlace(g);
        }
    for (const Airport& a : data.airports)
        if (Contains(land, a.point)) {
            GeneratedPlace g;
            g.point = a.point;
            g.major = 3;
            g.sub = 12;
            g.rank = 90;
            g.name = AirportName(data, a);
            g.district = placeDistrict(a.point);
            g.address = region.label;
            g.phone = PlaceGenerator::PhoneNumber(params.areaCode, rng);
            addPlace(g);
        }

    CityPlaceContext ctx;
    ctx.cityShort = params.cityShort;
    ctx.cityFull = params.cityShort + "市";
    ctx.nationalCapital = params.regionNumber == 1;
    ctx.areaCode = params.areaCode;
    ctx.centre = params.city.centre;
    ctx.zone = zone;
    for (const DistrictSeat& d : districts) {
        ctx.districtNames.push_back(d.name);
        ctx.districtSeats.push_back(d.seat);
    }
    ctx.townships = townships;
    for (const Park& park : city.parks) {
        // Corners 0 and 2 are opposite each other in a four-sided outline, so their midpoint is
        // its centre.
        ctx.parks.push_back(Lerp(park.outline[0], park.outline[2], 0.5));
        ctx.parkNames.push_back(park.name);
    }
    // ctx keeps a pointer to roads, so the vector must stay in place until cityPlaces has
    // returned; it is moved into out after that. Street sites and junctions come from the joined
    // and pruned roads and so match the sheet.
    ctx.roads = &roads;
    ctx.landmarks = &in.landmarks;
    for (const Region& r : data.regions)
        if (r.number > 0 && r.number != params.regionNumber)
            ctx.otherRegions.push_back(r.label);
    PlaceGenerator generator(data, in.pinyin);
    // Editions differ in two ways: the number is part of the seed, and from 2 on the rules that
    // take extra want one more place.
    for (GeneratedPlace& g :
         generator.cityPlaces(ctx, params.name + std::to_string(edition), edition > 1 ? 1 : 0)) {
        // The offsets from streets and township seats can carry a place across the edge of the
        // land.
        if (!Contains(land, g.point))
            continue;
        addPlace(g);
    }

    BuiltSheet out;
    out.content = b.build();
    MarkBorderNodes(out.content, borderPoints);
    out.roads = std::move(roads);
    return out;
}

} // namespace

// Stops at the first step that fails, when out may already be partly filled. BuildNationalRoads
// has to follow LoadSourceData, because it takes the data loaded there.
bool LoadSampleInputs(const std::filesystem::path& dataFolder, SampleInputs& out,
                      std::string& error)
{
    return LoadSourceData(dataFolder, out.data, error) &&
           out.pinyin.load(dataFolder / "pinyin_initials.tsv", error) &&
           LoadLandmarks(dataFolder / "landmarks.tsv", out.landmarks, error) &&
           BuildNationalRoads(dataFolder, out.data, out.national, error);
}

// The overview comes first, then the cities. BuildOverview also calls this to find where national
// roads stop, so changing a city's rings or terminusRing here changes the overview sheet as well.
std::vector<SheetSpec> SampleSheetPlan(const SourceData& data)
{
    std::vector<SheetSpec> plan;
    SheetSpec overview;
    overview.sheet = 1000;
    overview.regionCode = 3241;
    overview.name = "全国概略图(示例地图)";
    overview.installedVersion = 1;
    overview.serverVersion = 1;
    plan.push_back(overview);

    // Fills in what the city sheets have in common. Rings, axes and versions are set below, and
    // fields left alone keep the defaults of SheetSpec.
    auto city = [&](int sheet, int regionNumber, const std::string& shortName,
                    const std::string& area, const std::string& prefix, Vec2 centre) {
        SheetSpec s;
        s.sheet = sheet;
        s.regionNumber = regionNumber;
        s.regionCode = data.regionByNumber(regionNumber).code;
        s.name = shortName + "市(示例地图)";
        s.cityShort = shortName;
        s.areaCode = area;
        s.districtPrefix = prefix;
        s.city.name = shortName + "市";
        s.city.centre = centre;
        return s;
    };
    using FC = FeatureClass;

    SheetSpec beijing = city(1101, 1, "北京", "010", "11", {116.3975, 39.9087});
    beijing.installedVersion = 1;
    beijing.serverVersion = 2;
    beijing.city.rings = {{"二环", true, 3.7, 4.4, FC::Trunk, kLimitedAccess, 80},
                          {"三环", true, 6.6, 6.9, FC::Trunk, kLimitedAccess, 80},
                          {"四环", true, 9.6, 9.6, FC::Trunk, kLimitedAccess, 90},
                          {"五环", true, 15.0, 14.5, FC::Motorway, kExpressway, 100},
                          {"六环", true, 31.0, 30.0, FC::Motorway, kExpressway, 100}};
    // An index into rings that counts from 0, so 1 is 三环, where the national roads end.
    beijing.city.terminusRing = 1;
    beijing.city.gridRing = 3;
    beijing.city.coreHalfKm = 6;
    beijing.city.oneWayHalfKm = 6;
    beijing.city.alleyHalfWidthKm = 3;
    beijing.city.alleyHalfHeightKm = 3.5;
    beijing.city.axes = {{true,
                          0,
                          {"西长安街", "复兴门外大街", "复兴路", "石景山路"},
                          {"东长安街", "建国门外大街", "建国路", "京通快速路辅路"}},
                         {true,
                          -4,
                          {"广安门内大街", "广安门外大街", "莲花池东路"},
                          {"广渠门内大街", "广渠路", "广渠东路"}},
                         {true, 4, {"平安里西大街", "阜成门外大街"}, {"平安大街", "东四十条"}}};
    plan.push_back(beijing);

    SheetSpec tianjin = city(1201, 3, "天津", "022", "12", {117.2008, 39.1256});
    // 内环线 has arterial grade and, by MayJoin, forms junctions with local streets; the two outer
    // rings do not.
    tianjin.city.rings = {{"内环线", false, 2.6, 2.6, FC::Primary, kArterial, 60},
                          {"中环线", false, 5.2, 5.0, FC::Trunk, kLimitedAccess, 70},
                          {"外环线", false, 10.0, 9.5, FC::Trunk, kLimitedAccess, 80}};
    tianjin.city.terminusRing = 1;
    tianjin.city.gridRing = 2;
    tianjin.city.coreHalfKm = 4;
    tianjin.city.oneWayHalfKm = 3;
    tianjin.city.axes = {{true, 0, {"南京路", "卫津南路"}, {"南京路", "大沽北路"}}};
    plan.push_back(tianjin);

    SheetSpec shanghai = city(3101, 2, "上海", "021", "31", {121.4737, 31.2304});
    shanghai.serverVersion = 2;
    shanghai.city.rings = {{"内环高架路", false, 4.8, 5.2, FC::Trunk, kLimitedAccess, 80},
                           {"中环路", false, 8.8, 9.2, FC::Trunk, kLimitedAccess, 80},
                           {"外环高速", false, 14.5, 15.5, FC::Motorway, kExpressway, 100}};
    shanghai.city.terminusRing = 1;
    shanghai.city.gridRing = 2;
    shanghai.city.coreHalfKm = 6;
    shanghai.city.oneWayHalfKm = 5;
    shanghai.city.axes = {{true, 0, {"延安东路", "延安中路", "延安西路"}, {"世纪大道", "张杨路"}}};
    plan.push_back(shanghai);

    SheetSpec guangzhou = city(4401, 19, "广州", "020", "4401", {113.2644, 23.1291});
    guangzhou.name = "广州市(示例地图)";
    // The one sheet with a clip: longitude 112.95 to 114.05 and latitude 22.55 to 23.95. It is
    // therefore the one that takes neighbouring cities as extra seats and records the ends of
    // clipped roads as border points.
    guangzhou.clip = Box{112.95, 22.55, 114.05, 23.95};
    guangzhou.city.rings = {{"内环路", false, 3.6, 3.0, FC::Trunk, kLimitedAccess, 70},
                            {"环城高速", false, 7.5, 6.5, FC::Motorway, kExpressway, 100},
                            {"绕城高速", false, 19.0, 17.0, FC::Motorway, kExpressway, 100}};
    guangzhou.city.terminusRing = 1;
    guangzhou.city.gridRing = 1;
    guangzhou.city.coreHalfKm = 4;
    guangzhou.city.oneWayHalfKm = 3;
    guangzhou.city.axes = {{true,
                            0,
                            {"中山五路", "中山六路", "中山七路", "中山八路"},
                            {"中山四路", "中山三路", "中山一路", "黄埔大道"}}};
    plan.push_back(guangzhou);
    return plan;
}

BuiltSheet BuildSheet(const SampleInputs& in, const SheetSpec& params, int edition)
{
    return params.overview() ? BuildOverview(in, params) : BuildDetailed(in, params, edition);
}

} // namespace samplemap
