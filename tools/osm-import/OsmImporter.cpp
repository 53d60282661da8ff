/*
 * Turns an OpenStreetMap extract into the content of one map sheet. ImportOsm reads the file
 * twice: the first pass collects the relations that form areas, the second feeds nodes, ways and
 * assembled areas to a SheetHandler, which passes roads and areas straight to the SheetBuilder.
 * Places are held back in the handler, because they carry a city record that exists only once the
 * whole file has shown which district it holds. Bounds, region and district therefore follow the
 * reading, then the places, and the build comes last. The handler writes its counts directly into
 * the caller's result.
 */
#include "OsmImporter.h"

#include "PinyinInitials.h"
#include "RoadTags.h"
#include "sheet/GeoMath.h"
#include "sheet/SheetBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <optional>
#include <osmium/area/assembler.hpp>
#include <osmium/area/multipolygon_manager.hpp>
#include <osmium/handler.hpp>
#include <osmium/handler/node_locations_for_ways.hpp>
#include <osmium/index/map/flex_mem.hpp>
#include <osmium/io/any_input.hpp>
#include <osmium/relations/relations_manager.hpp>
#include <osmium/visitor.hpp>
#include <utility>

namespace osmimport {
namespace {

using kelda::FeatureClass;
using kelda::GeoPoint;

using LocationIndex =
    osmium::index::map::FlexMem<osmium::unsigned_object_id_type, osmium::Location>;
using LocationHandler = osmium::handler::NodeLocationsForWays<LocationIndex>;

// Areas are assembled only if they carry one of these keys. A key that AreaClassOf, the district
// test or the place categories depend on has to be listed here, or areas known by that key alone
// never reach SheetHandler::area().
constexpr const char* kAreaKeys[] = {"building", "landuse",  "leisure", "natural", "water",
                                     "waterway", "amenity",  "tourism", "shop",    "historic",
                                     "aeroway",  "boundary", "place",   "office",  "man_made"};

// Keeps a reference to the tags, so the lookup must not outlive the OSM object it was made from.
TagLookup LookupIn(const osmium::TagList& tags)
{
    return [&tags](const char* key) { return tags[key]; };
}

bool Has(const osmium::TagList& tags, const char* key, std::initializer_list<const char*> values)
{
    return Is(tags[key], values);
}

// The first match wins, so the order ranks the classes: building=school with amenity=school is a
// Building, not a Campus. Without a match the area is not drawn, though it may still become a
// place.
std::optional<FeatureClass> AreaClassOf(const osmium::TagList& tags)
{
    if (Has(tags, "natural", {"water"}) || Has(tags, "waterway", {"riverbank"}) ||
        Has(tags, "landuse", {"reservoir", "basin"}))
        return FeatureClass::Water;
    if (tags["building"] && !Has(tags, "building", {"no"}))
        return FeatureClass::Building;
    if (Has(tags, "leisure", {"park", "garden", "pitch", "golf_course", "playground"}) ||
        Has(tags, "landuse", {"grass", "meadow", "recreation_ground", "village_green"}))
        return FeatureClass::Park;
    if (Has(tags, "landuse", {"forest", "orchard"}) || Has(tags, "natural", {"wood", "scrub"}))
        return FeatureClass::Forest;
    if (Has(tags, "amenity", {"university", "college", "school"}) ||
        Has(tags, "landuse", {"education"}))
        return FeatureClass::Campus;
    if (Has(tags, "aeroway", {"aerodrome"}))
        return FeatureClass::Airport;
    if (Has(tags, "landuse", {"industrial", "railway"}))
        return FeatureClass::Industrial;
    if (Has(tags, "landuse", {"residential", "commercial", "retail"}))
        return FeatureClass::Urban;
    return std::nullopt;
}

std::string NameOf(const osmium::TagList& tags)
{
    const char* zh = tags["name:zh"];
    const char* name = zh && *zh ? zh : tags["name"];
    return name ? name : "";
}

std::string AddressOf(const osmium::TagList& tags)
{
    const char* street = tags["addr:street"];
    const char* number = tags["addr:housenumber"];
    std::string address = street ? street : "";
    // Street and number are joined without a space, and 号 follows only a final digit: 12 gives
    // 12号, while 12号 or 12A stays as it is. The bytes of a UTF-8 Chinese character lie outside
    // '0'..'9'.
    if (number && *number) {
        address += number;
        const char last = address.back();
        if (last >= '0' && last <= '9')
            address += "号";
    }
    return address;
}

// lon() and lat() throw for an invalid location, so node() and way() test valid() before coming
// here.
GeoPoint PointOf(const osmium::Location& l)
{
    return kelda::GeoPointFromDegrees(l.lon(), l.lat());
}

kelda::GeoBox BoxOf(const osmium::Box& b)
{
    kelda::GeoBox box;
    box.extend(PointOf(b.bottom_left()));
    box.extend(PointOf(b.top_right()));
    return box;
}

std::vector<GeoPoint> RingOf(const kelda::GeoBox& b)
{
    return {{b.minLon, b.minLat},
            {b.maxLon, b.minLat},
            {b.maxLon, b.maxLat},
            {b.minLon, b.maxLat},
            {b.minLon, b.minLat}};
}

// The parts of a line inside the box. A part that enters or leaves the box starts or ends
// exactly on its edge, where the sheet's road graph marks it as continuing in the next sheet.
std::vector<std::vector<GeoPoint>> PartsWithin(const std::vector<GeoPoint>& line,
                                               const kelda::GeoBox& box)
{
    // With a box of 0..10 both ways, the line (-10,5) (5,5) (20,5) gives one part. The first
    // segment enters at t = 10/15 on the left edge, giving (0,5) and (5,5); the second finds the
    // part open and leaves at t = 5/15 on the right edge, adding (10,5).
    std::vector<std::vector<GeoPoint>> parts;
    bool open = false;
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
        const GeoPoint p = line[i], q = line[i + 1];
        // Widened before subtracting, since the difference of two 32-bit coordinates may not fit
        // in 32 bits.
        const double dx = double(q.lon) - p.lon, dy = double(q.lat) - p.lat;
        double enter = 0, leave = 1;
        kelda::ClipSides sides;
        if (!kelda::ClipSegment(p.lon, p.lat, q.lon, q.lat, box.minLon, box.minLat, box.maxLon,
                                box.maxLat, enter, leave, &sides))
            continue;
        const int enterEdge = sides.enter, leaveEdge = sides.leave;
        auto onEdge = [&](double t, int e) {
            GeoPoint at{static_cast<std::int32_t>(std::lround(p.lon + dx * t)),
                        static_cast<std::int32_t>(std::lround(p.lat + dy * t))};
            at.lon = std::clamp(at.lon, box.minLon, box.maxLon);
            at.lat = std::clamp(at.lat, box.minLat, box.maxLat);
            // The order follows the edge numbers: 0 and 1 are longitudes, 2 and 3 latitudes.
            // Rounding may land a unit beside the edge, so the coordinate is overwritten with the
            // edge's exact value.
            const std::int32_t edges[4] = {box.minLon, box.maxLon, box.minLat, box.maxLat};
            (e < 2 ? at.lon : at.lat) = edges[e];
            return at;
        };
        // A new part starts at the first segment inside, after the line has left the box, or where
        // a segment comes in across an edge; otherwise p is already the last point of the open
        // part.
        if (!open || enterEdge >= 0) {
            parts.emplace_back();
            parts.back().push_back(enterEdge >= 0 ? onEdge(enter, enterEdge) : p);
        }
        parts.back().push_back(leaveEdge >= 0 ? onEdge(leave, leaveEdge) : q);
        open = leaveEdge < 0;
    }
    return parts;
}

// Receives the objects of the main pass and, from the area assembler, finished areas. Holds
// references to the options, builder and counts, which must outlive it. setClip() belongs before
// the first way, setCity() before flushPlaces().
class SheetHandler : public osmium::handler::Handler
{
public:
    SheetHandler(const ImportOptions& options, kelda::SheetBuilder& builder, ImportCounts& counts)
        : options_(options), builder_(builder), counts_(counts)
    {
    }

    void node(const osmium::Node& node)
    {
        ++counts_.nodes;
        tick();
        if (!node.location().valid()) {
            problem("node " + std::to_string(node.id()) + ": coordinates out of range");
            return;
        }
        extent_.extend(PointOf(node.location()));
        addPlace(node.tags(), PointOf(node.location()), 0, true);
    }

    void way(const osmium::Way& way)
    {
        ++counts_.ways;
        tick();
        const auto road = ReadRoadTags(LookupIn(way.tags()));
        if (!road)
            return;
        std::vector<GeoPoint> points;
        points.reserve(way.nodes().size());
        for (const osmium::NodeRef& ref : way.nodes()) {
            // A missing node is left out and reported, and its neighbours are joined directly; an
            // extract cut at its border can lack such nodes.
            if (ref.location().valid())
                points.push_back(PointOf(ref.location()));
            else
                problem("way " + std::to_string(way.id()) + ": node " + std::to_string(ref.ref()) +
                        " is missing or out of range");
        }
        if (points.size() < 2) {
            problem("way " + std::to_string(way.id()) + ": fewer than two nodes, left out");
            return;
        }
        // With no clip box a routable road is drawn and routed in one call. With one, a road that
        // leaves the sheet and returns is drawn as one line but routed as two parts.
        if (road->routable && clip_.isEmpty()) {
            builder_.addRoad(road->cls, points, road->name, road->flags, road->speedKmh);
        } else {
            // Drawn whole; routed only inside the sheet, where no other sheet's roads are.
            builder_.addLine(road->cls, points, road->name, road->flags);
            if (road->routable)
                for (const auto& part : PartsWithin(points, clip_))
                    builder_.addRoute(road->cls, part, road->name, road->flags, road->speedKmh);
        }
        ++counts_.roads;
        counts_.routableRoads += road->routable;
        counts_.oneWayRoads +=
            (road->flags & (kelda::kOneWayForward | kelda::kOneWayBackward)) != 0;
        counts_.namedRoads += !road->name.empty();
    }

    void relation(const osmium::Relation&)
    {
        ++counts_.relations;
        tick();
    }

    void area(const osmium::Area& area)
    {
        std::vector<std::vector<GeoPoint>> rings;
        for (const auto& outer : area.outer_rings()) {
            rings.emplace_back();
            for (const auto& ref : outer)
                rings.back().push_back(PointOf(ref.location()));
            for (const auto& inner : area.inner_rings(outer)) {
                rings.emplace_back();
                for (const auto& ref : inner)
                    rings.back().push_back(PointOf(ref.location()));
            }
        }
        if (rings.empty())
            return;
        const osmium::TagList& tags = area.tags();
        const std::string name = NameOf(tags);
        if (const auto cls = AreaClassOf(tags)) {
            builder_.addArea(*cls, rings, name);
            ++counts_.areas;
        }
        // A district's boundary names the sheet's district when the extract holds just one.
        if (Has(tags, "boundary", {"administrative"}) && Has(tags, "admin_level", {"6"}) &&
            !name.empty() && ++districts_ == 1) {
            // Kept for the first district. A second one raises districts_ to 2, and
            // districtRings() and districtName() then return empty values, because neither
            // district can speak for the sheet.
            districtRings_ = rings;
            districtName_ = name;
        }
        const osmium::Box box = area.envelope();
        const osmium::Location centre((box.bottom_left().lon() + box.top_right().lon()) / 2,
                                      (box.bottom_left().lat() + box.top_right().lat()) / 2);
        addPlace(tags, PointOf(centre), 1, false);
    }

    const std::vector<std::vector<GeoPoint>>& districtRings() const
    {
        static const std::vector<std::vector<GeoPoint>> kNone;
        return districts_ == 1 ? districtRings_ : kNone;
    }
    const std::string& districtName() const
    {
        static const std::string kNone;
        return districts_ == 1 ? districtName_ : kNone;
    }
    // What the nodes with valid coordinates cover.
    const kelda::GeoBox& extent() const { return extent_; }

    void setCity(std::uint16_t city) { city_ = city; }
    // Roads are routed only inside this box; empty: everywhere.
    void setClip(const kelda::GeoBox& box) { clip_ = box; }

    // Nodes outside the sheet's bounds came with the ways and relations that reach beyond it:
    // the sheets around it hold those places. Areas are whole, their places are kept.
    void flushPlaces(const kelda::GeoBox& bounds)
    {
        for (auto& [place, fromNode] : pending_) {
            if (fromNode && !bounds.contains(place.position))
                continue;
            place.city = city_;
            builder_.addPlace(place);
            ++counts_.places;
        }
        pending_.clear();
    }

private:
    // Keeps an object as a place only if it has a name and falls into a category; without a
    // category table no places are made. The city is left for flushPlaces().
    void addPlace(const osmium::TagList& tags, GeoPoint at, std::uint16_t rank, bool fromNode)
    {
        if (!options_.categories || tags.empty())
            return;
        const std::string name = NameOf(tags);
        if (name.empty())
            return;
        const auto category = options_.categories->categoryOf(LookupIn(tags));
        if (!category)
            return;
        kelda::SheetBuilder::Place place;
        place.position = at;
        place.major = category->major;
        place.sub = category->sub;
        place.rank = rank;
        place.name = name;
        place.initials = PinyinInitialsOf(name);
        place.address = AddressOf(tags);
        if (const char* phone = tags["phone"])
            place.phone = phone;
        pending_.emplace_back(std::move(place), fromNode);
    }

    void problem(const std::string& message)
    {
        ++counts_.problems;
        if (options_.problem)
            options_.problem(message);
    }

    void tick()
    {
        // A progressEvery of 0 turns reports off and must be tested before the modulo, which would
        // divide by zero.
        if (options_.progress && options_.progressEvery &&
            counts_.objects() % options_.progressEvery == 0)
            options_.progress(std::to_string(counts_.objects()) + " objects read, " +
                              std::to_string(counts_.ways) + " ways, " +
                              std::to_string(pending_.size()) + " places");
    }

    const ImportOptions& options_;
    kelda::SheetBuilder& builder_;
    ImportCounts& counts_;
    // Places wait for the district's city record, which is known only at the end.
    std::vector<std::pair<kelda::SheetBuilder::Place, bool>> pending_; // with "from a node"
    std::uint16_t city_ = kelda::kNoCity;
    // Named district boundaries seen so far; the two fields below count only while this is exactly
    // 1.
    int districts_ = 0;
    std::vector<std::vector<GeoPoint>> districtRings_;
    std::string districtName_;
    kelda::GeoBox extent_;
    kelda::GeoBox clip_;
};

void AddRegionAndDistrict(const ImportOptions& options, SheetHandler& handler,
                          kelda::SheetBuilder& builder, const kelda::GeoBox& bounds,
                          std::string& districtName)
{
    const std::vector<std::vector<GeoPoint>> boxRing = {RingOf(bounds)};
    const auto& rings = handler.districtRings().empty() ? boxRing : handler.districtRings();
    // The region's area carries no name: the region's own sheets label it.
    builder.addArea(FeatureClass::RegionArea, boxRing, {}, options.regionNumber);
    districtName = options.districtName.empty() ? handler.districtName() : options.districtName;
    // With neither a name nor a code no city record is made, and the places keep kNoCity.
    if (districtName.empty() && !options.districtCode)
        return;
    builder.addArea(FeatureClass::DistrictArea, rings, districtName, options.districtCode);
    // Halved before adding so that the sum stays within 32 bits; the price is at most one unit, as
    // 3 and 5 give 1 + 2 = 3, not 4.
    const GeoPoint centre{bounds.minLon / 2 + bounds.maxLon / 2,
                          bounds.minLat / 2 + bounds.maxLat / 2};
    handler.setCity(builder.addCity(districtName, std::uint8_t(options.regionNumber),
                                    kelda::PlaceKind::CountySeat, options.districtCode, centre));
}

} // namespace

// On false, error holds the reason and result may be partly filled: the counts grow as the file is
// read, while content is set only on success.
bool ImportOsm(const ImportOptions& options, ImportResult& result, std::string& error)
{
    result = {};
    std::error_code ec;
    if (!std::filesystem::is_regular_file(options.input, ec)) {
        error = options.input.u8string() + ": no such file";
        return false;
    }
    if (options.regionNumber < 1 || options.regionNumber > 32) {
        error = "region number " + std::to_string(options.regionNumber) + " is not 1..32";
        return false;
    }
    kelda::SheetBuilder builder(options.sheet, options.regionCode);
    SheetHandler handler(options, builder, result.counts);
    try {
        const osmium::io::File file(options.input.u8string());
        osmium::TagsFilter filter{false};
        for (const char* key : kAreaKeys)
            filter.add_rule(true, osmium::TagMatcher{key});
        osmium::area::MultipolygonManager<osmium::area::Assembler> areas{{}, filter};
        // A file usually holds relations after ways, so this pass finds out beforehand which ways
        // the manager has to keep for its areas.
        osmium::relations::read_relations(file, areas);

        LocationIndex index;
        LocationHandler locations{index};
        // Without this, a way with an unknown node would throw and end the import; way() reports
        // it instead.
        locations.ignore_errors();
        osmium::io::Reader reader{file};
        const osmium::Box declared = reader.header().box();
        // Without a declared box the sheet covers every node, and every road lies inside.
        if (declared.valid())
            handler.setClip(BoxOf(declared));
        // The order matters: locations puts coordinates into a way's nodes before handler reads
        // them. Areas come back through the callback as they are completed and reach
        // handler.area().
        osmium::apply(reader, locations, handler,
                      areas.handler([&handler](osmium::memory::Buffer&& buffer) {
                          osmium::apply(buffer, handler);
                      }));
        // Closing explicitly lets a late read error throw into the catch below, where the
        // destructor would swallow it.
        reader.close();

        if (result.counts.objects() == 0) {
            error = options.input.u8string() + ": no OpenStreetMap objects in the file";
            return false;
        }
        // The sheet covers the area the extract was cut from, else what its nodes cover.
        const kelda::GeoBox bounds = declared.valid() ? BoxOf(declared) : handler.extent();
        if (bounds.isEmpty()) {
            error = options.input.u8string() + ": no object with valid coordinates";
            return false;
        }
        builder.setBounds(bounds);
        AddRegionAndDistrict(options, handler, builder, bounds, result.districtName);
        handler.flushPlaces(bounds);
    } catch (const std::exception& e) {
        error = options.input.u8string() + ": cannot be read: " + e.what();
        return false;
    }
    result.content = builder.build();
    return true;
}

} // namespace osmimport
