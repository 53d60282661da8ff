/*
 * Collects map features, roads, cities and places in memory and turns them into the content of one
 * sheet. Drawn shapes go straight into the drawing's flat arrays, while roads are also kept whole
 * in roads_, because junctions are known only once all roads are in. build copies the collected
 * data and derives the road graph from it, and write passes that result to WriteSheet. Unless
 * setBounds was called, the bounds grow with the features and places added.
 */
#include "sheet/SheetBuilder.h"

#include "sheet/GeoMath.h"

#include <cmath>
#include <unordered_map>

namespace kelda {
namespace {

std::uint32_t OptionalText(StringPool& pool, const std::string& s)
{
    return s.empty() ? kNoString : pool.add(s);
}

// Packs both coordinates into one map key. The casts to 32 bits keep a negative latitude from
// spreading its sign into the longitude half: -1 fills only the low half with ones.
std::uint64_t Key(GeoPoint p)
{
    return (std::uint64_t(std::uint32_t(p.lon)) << 32) | std::uint32_t(p.lat);
}

// Drops only consecutive repeats, so a closed ring keeps its last point equal to its first.
std::vector<GeoPoint> WithoutRepeats(const std::vector<GeoPoint>& points)
{
    std::vector<GeoPoint> out;
    out.reserve(points.size());
    for (GeoPoint p : points)
        if (out.empty() || out.back() != p)
            out.push_back(p);
    return out;
}

} // namespace

SheetBuilder::SheetBuilder(int sheet, int region)
{
    drawing_.id = places_.id = {sheet, region};
}

// Replaces the box grown so far and stops further growth, so it may come before or after the
// features.
void SheetBuilder::setBounds(const GeoBox& bounds)
{
    drawing_.bounds = bounds;
    explicitBounds_ = true;
}

void SheetBuilder::addFeature(FeatureClass cls, const std::vector<std::vector<GeoPoint>>& parts,
                              const std::string& name, std::int32_t attribute, std::uint8_t flags)
{
    // Counted after repeats are removed: an area part given as A, A, B has two points left and is
    // dropped.
    const std::size_t minPoints = GeometryOf(cls) == GeometryKind::Area   ? 3
                                  : GeometryOf(cls) == GeometryKind::Line ? 2
                                                                          : 1;
    Feature f;
    f.cls = cls;
    f.flags = flags;
    f.attribute = attribute;
    f.firstPart = static_cast<std::uint32_t>(drawing_.parts.size());
    for (const auto& raw : parts) {
        const auto points = WithoutRepeats(raw);
        if (points.size() < minPoints)
            continue;
        drawing_.parts.push_back({static_cast<std::uint32_t>(drawing_.points.size()),
                                  static_cast<std::uint32_t>(points.size())});
        for (GeoPoint p : points) {
            drawing_.points.push_back(p);
            f.box.extend(p);
        }
    }
    // Parts that were too short were never appended, so the count comes from the array's growth
    // and not from parts.size().
    f.partCount = static_cast<std::uint32_t>(drawing_.parts.size()) - f.firstPart;
    if (f.partCount == 0)
        return;
    // Added only after the empty check, so a dropped feature leaves no text in the pool.
    f.name = OptionalText(drawing_.strings, name);
    if (!explicitBounds_)
        drawing_.bounds.extend(f.box);
    drawing_.features.push_back(f);
}

void SheetBuilder::addArea(FeatureClass cls, const std::vector<std::vector<GeoPoint>>& rings,
                           const std::string& name, std::int32_t attribute)
{
    addFeature(cls, rings, name, attribute, 0);
}

void SheetBuilder::addLine(FeatureClass cls, const std::vector<GeoPoint>& points,
                           const std::string& name, std::uint8_t flags)
{
    addFeature(cls, {points}, name, 0, flags);
}

void SheetBuilder::addLabel(FeatureClass cls, GeoPoint at, const std::string& name)
{
    addFeature(cls, {{at}}, name, 0, 0);
}

// The checks come before both calls, so a road is either drawn and routed or ignored altogether.
void SheetBuilder::addRoad(FeatureClass cls, const std::vector<GeoPoint>& points,
                           const std::string& name, std::uint8_t flags, std::uint16_t speedKmh)
{
    const auto clean = WithoutRepeats(points);
    if (clean.size() < 2 || !IsRoadClass(cls))
        return;
    addFeature(cls, {clean}, name, 0, flags);
    addRoute(cls, clean, name, flags, speedKmh);
}

// Makes a road usable for routing without drawing it; the bounds do not grow to include it. A
// speed of 0 takes the default for the class.
void SheetBuilder::addRoute(FeatureClass cls, const std::vector<GeoPoint>& points,
                            const std::string& name, std::uint8_t flags, std::uint16_t speedKmh)
{
    auto clean = WithoutRepeats(points);
    if (clean.size() < 2 || !IsRoadClass(cls))
        return;
    roads_.push_back({cls, std::move(clean), OptionalText(drawing_.strings, name), flags,
                      speedKmh ? speedKmh : DefaultSpeedKmh(cls)});
}

std::uint16_t SheetBuilder::addCity(const std::string& name, std::uint8_t region, PlaceKind kind,
                                    std::int32_t code, GeoPoint seat)
{
    // Returned indices must stay below kNoCity, which doubles as the answer for a full table.
    if (places_.cities.size() >= kNoCity - 1)
        return kNoCity;
    CityRecord c;
    c.name = OptionalText(places_.strings, name);
    c.region = region;
    c.kind = kind;
    c.code = code;
    c.seat = seat;
    places_.cities.push_back(c);
    return static_cast<std::uint16_t>(places_.cities.size() - 1);
}

void SheetBuilder::addPlace(const Place& place)
{
    PlaceRecord p;
    p.position = place.position;
    p.kind = place.kind;
    p.major = place.major;
    p.sub = place.sub;
    p.city = place.city;
    p.rank = place.rank;
    p.name = OptionalText(places_.strings, place.name);
    p.initials = OptionalText(places_.strings, place.initials);
    p.address = OptionalText(places_.strings, place.address);
    p.phone = OptionalText(places_.strings, place.phone);
    places_.places.push_back(p);
    if (!explicitBounds_)
        drawing_.bounds.extend(p.position);
}

std::uint16_t SheetBuilder::DefaultSpeedKmh(FeatureClass roadClass)
{
    switch (roadClass) {
    case FeatureClass::Motorway:
        return 100;
    case FeatureClass::Trunk:
        return 80;
    case FeatureClass::Primary:
        return 70;
    case FeatureClass::Secondary:
        return 60;
    case FeatureClass::Tertiary:
        return 50;
    case FeatureClass::Residential:
        return 30;
    case FeatureClass::Service:
        return 20;
    case FeatureClass::Ferry:
        return 15;
    default:
        return 30;
    }
}

// Cuts each road into edges at its ends and at points shared with other roads or with itself.
// Roads A-B-C and D-B-E use B twice, which gives the edges A-B, B-C, D-B and B-E over five nodes.
void SheetBuilder::buildGraph(RoadGraphSheet& graph, const GeoBox& bounds) const
{
    // A point is a junction when roads use it more than once in all.
    std::unordered_map<std::uint64_t, std::uint32_t> uses;
    for (const Road& road : roads_)
        for (GeoPoint p : road.points)
            ++uses[Key(p)];

    std::unordered_map<std::uint64_t, std::uint32_t> nodeOf;
    auto node = [&](GeoPoint p) {
        auto [it, inserted] =
            nodeOf.emplace(Key(p), static_cast<std::uint32_t>(graph.nodes.size()));
        if (inserted) {
            RoadNode n;
            n.position = p;
            // Exact comparison: only a node lying precisely on the bounds is flagged, not one
            // close to them.
            if (p.lon == bounds.minLon || p.lon == bounds.maxLon || p.lat == bounds.minLat ||
                p.lat == bounds.maxLat)
                n.flags |= kBorderNode;
            graph.nodes.push_back(n);
        }
        return it->second;
    };

    for (const Road& road : roads_) {
        // road.name is an index into the drawing's pool. The graph has its own pool, so the text
        // is looked up and added there.
        const std::uint32_t name =
            road.name == kNoString ? kNoString : graph.strings.add(drawing_.strings.at(road.name));
        std::size_t start = 0;
        double length = 0;
        for (std::size_t i = 1; i < road.points.size(); ++i) {
            length += DistanceMetres(road.points[i - 1], road.points[i]);
            const bool last = i + 1 == road.points.size();
            // The last point closes an edge even when no other road uses it; otherwise the tail of
            // a dead end would be lost.
            if (!last && uses[Key(road.points[i])] < 2)
                continue;
            RoadEdge e;
            e.from = node(road.points[start]);
            e.to = node(road.points[i]);
            e.roadClass = road.cls;
            e.flags = road.flags;
            e.speedKmh = road.speedKmh;
            e.lengthDecimetres = static_cast<std::uint32_t>(std::lround(length * 10));
            e.name = name;
            e.firstShape = static_cast<std::uint32_t>(graph.shapes.size());
            // Only the points between the two nodes are stored as shape: with start 2 and i 5
            // those are points 3 and 4, so 5 - 2 - 1 = 2.
            e.shapeCount = static_cast<std::uint32_t>(i - start - 1);
            graph.shapes.insert(graph.shapes.end(), road.points.begin() + long(start) + 1,
                                road.points.begin() + long(i));
            graph.edges.push_back(e);
            start = i;
            length = 0;
        }
    }
}

// Works on copies and leaves the builder unchanged, so more can be added and built again. The
// graph comes last because its border flags need the final bounds.
SheetContent SheetBuilder::build() const
{
    SheetContent content;
    content.drawing = drawing_;
    content.places = places_;
    content.roads.id = drawing_.id;
    buildGraph(content.roads, drawing_.bounds);
    return content;
}

bool SheetBuilder::write(const std::filesystem::path& folder, std::uint32_t version,
                         const std::string& name, std::string* error) const
{
    return WriteSheet(folder, build(), version, name, error);
}

} // namespace kelda
