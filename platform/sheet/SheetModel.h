#pragma once

// In-memory model of the four files of a map sheet. Coordinates are integers in 1/360000 degree
// (about 0.3 m), longitude east and latitude north positive.
//
//   S.svw  DrawingSheet   areas, lines and label points to draw
//   S.tod  PlaceSheet     cities and districts, places of interest
//   S.tot  RoadGraphSheet the routable road graph
//   S.idx  SheetManifest  sheet number, region, name, version, size and checksum of each file

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace kelda {

constexpr std::int32_t kUnitsPerDegree = 360000;
constexpr std::int32_t kMaxLongitudeUnits = 180 * kUnitsPerDegree;
constexpr std::int32_t kMaxLatitudeUnits = 90 * kUnitsPerDegree;
constexpr std::uint32_t kNoString = 0xFFFFFFFFu;

struct GeoPoint
{
    std::int32_t lon = 0;
    std::int32_t lat = 0;

    friend bool operator==(GeoPoint a, GeoPoint b) { return a.lon == b.lon && a.lat == b.lat; }
    friend bool operator!=(GeoPoint a, GeoPoint b) { return !(a == b); }
};

inline GeoPoint GeoPointFromDegrees(double lon, double lat)
{
    auto units = [](double deg) {
        const double u = deg * kUnitsPerDegree;
        return static_cast<std::int32_t>(u < 0 ? u - 0.5 : u + 0.5);
    };
    return {units(lon), units(lat)};
}
inline double UnitsToDegrees(std::int32_t units)
{
    return units / double(kUnitsPerDegree);
}

struct GeoBox
{
    std::int32_t minLon = 0, minLat = 0, maxLon = -1, maxLat = -1; // empty by default

    bool isEmpty() const { return minLon > maxLon || minLat > maxLat; }
    void extend(GeoPoint p);
    void extend(const GeoBox& b);
    bool contains(GeoPoint p) const
    {
        return p.lon >= minLon && p.lon <= maxLon && p.lat >= minLat && p.lat <= maxLat;
    }
    bool intersects(const GeoBox& b) const
    {
        return !isEmpty() && !b.isEmpty() && b.minLon <= maxLon && b.maxLon >= minLon &&
               b.minLat <= maxLat && b.maxLat >= minLat;
    }
    friend bool operator==(const GeoBox& a, const GeoBox& b)
    {
        return a.minLon == b.minLon && a.minLat == b.minLat && a.maxLon == b.maxLon &&
               a.maxLat == b.maxLat;
    }
};

// What a drawn feature is. The numeric values are stored in S.svw; never renumber them.
// Areas are 1..31, lines 32..63, label points 64..95.
enum class FeatureClass : std::uint8_t
{
    Land = 1,
    Water = 2,
    Park = 3,
    Forest = 4,
    Urban = 5,
    Industrial = 6,
    Campus = 7,
    Airport = 8,
    Building = 9,
    RegionArea = 10,   // a province-level region; attribute = region number 1..32
    DistrictArea = 11, // a city or district; attribute = its administrative code
    ForeignLand = 12,  // land beyond the map's regions (neighbouring countries)

    Motorway = 32, // expressway
    Trunk = 33,    // national road
    Primary = 34,  // provincial road
    Secondary = 35,
    Tertiary = 36,
    Residential = 37,
    Service = 38,
    Ferry = 39,
    Railway = 40,
    Subway = 41,
    River = 42,
    Stream = 43,
    CountryBorder = 44,
    ProvinceBorder = 45,
    DistrictBorder = 46,

    WaterLabel = 64, // name of a sea, lake or river at a point
    AreaLabel = 65,  // name of a park, campus, district at a point
};

enum class GeometryKind
{
    Area,
    Line,
    Point
};
GeometryKind GeometryOf(FeatureClass cls);
bool IsKnownFeatureClass(std::uint8_t value);
bool IsRoadClass(FeatureClass cls);

// Feature flags (S.svw and S.tot).
enum FeatureFlag : std::uint8_t
{
    kOneWayForward = 1,  // drawn direction only
    kOneWayBackward = 2, // against the drawn direction only
    kToll = 4,
    kTunnel = 8,
    kBridge = 16,
};

// UTF-8 strings referenced by index; kNoString means "no text". Strings added while building a
// sheet are interned (same text, same index); a pool read from a file is taken as it stands.
class StringPool
{
public:
    std::uint32_t add(const std::string& text);
    const std::string& at(std::uint32_t index) const;
    std::uint32_t size() const { return static_cast<std::uint32_t>(strings_.size()); }
    const std::vector<std::string>& strings() const { return strings_; }
    void assign(std::vector<std::string> strings);

private:
    std::vector<std::string> strings_;
    std::unordered_map<std::string, std::uint32_t> index_; // strings added by add()
};

// One area, line or point. Its geometry is partCount consecutive parts starting at firstPart;
// each part is a run of consecutive points (an area's parts are rings, filled even-odd).
struct Feature
{
    FeatureClass cls = FeatureClass::Land;
    std::uint8_t flags = 0;
    std::uint32_t name = kNoString;
    std::int32_t attribute = 0;
    std::uint32_t firstPart = 0;
    std::uint32_t partCount = 0;
    GeoBox box; // derived from the points when read
};

struct Part
{
    std::uint32_t firstPoint = 0;
    std::uint32_t pointCount = 0;
};

struct SheetIdentity
{
    std::int32_t sheet = 0;
    std::int32_t region = 0; // district code of the region, the store's folder number
};

struct DrawingSheet
{
    SheetIdentity id;
    GeoBox bounds; // the sheet's extent
    StringPool strings;
    std::vector<Feature> features;
    std::vector<Part> parts;
    std::vector<GeoPoint> points;
};

// Administrative level of a city record and of a place.
enum class PlaceKind : std::uint8_t
{
    PointOfInterest = 0,
    Capital = 1,    // national capital
    RegionSeat = 2, // province-level seat
    CitySeat = 3,   // prefecture-level city
    CountySeat = 4, // county or urban district
    Town = 5,
    Village = 6,
};
constexpr std::uint8_t kMaxPlaceKind = 6;

// A city or district that the search pages list for a region.
struct CityRecord
{
    std::uint32_t name = kNoString;
    std::uint8_t region = 0; // region number 1..32
    PlaceKind kind = PlaceKind::CitySeat;
    std::int32_t code = 0; // administrative code; DistrictArea features carry the same code
    GeoPoint seat;
};

constexpr std::uint16_t kNoCity = 0xFFFF;

struct PlaceRecord
{
    GeoPoint position;
    PlaceKind kind = PlaceKind::PointOfInterest;
    std::uint8_t major = 0;       // place category 0..11
    std::uint8_t sub = 0;         // subcategory within the major category
    std::uint16_t city = kNoCity; // index into PlaceSheet::cities
    std::uint16_t rank = 0;       // label priority, higher first
    std::uint32_t name = kNoString;
    std::uint32_t initials = kNoString; // pinyin initials of the name, upper case
    std::uint32_t address = kNoString;
    std::uint32_t phone = kNoString;
};
constexpr std::uint8_t kMaxPlaceMajor = 11;

struct PlaceSheet
{
    SheetIdentity id;
    StringPool strings;
    std::vector<CityRecord> cities;
    std::vector<PlaceRecord> places;
};

struct RoadNode
{
    GeoPoint position;
    std::uint8_t flags = 0; // kBorderNode: the node continues in a neighbouring sheet
};
constexpr std::uint8_t kBorderNode = 1;

struct RoadEdge
{
    std::uint32_t from = 0; // node indexes
    std::uint32_t to = 0;
    FeatureClass roadClass = FeatureClass::Residential;
    std::uint8_t flags = 0; // FeatureFlag
    std::uint16_t speedKmh = 0;
    std::uint32_t lengthDecimetres = 0;
    std::uint32_t name = kNoString;
    std::uint32_t firstShape = 0; // inner points between from and to
    std::uint32_t shapeCount = 0;
};

struct RoadGraphSheet
{
    SheetIdentity id;
    StringPool strings;
    std::vector<RoadNode> nodes;
    std::vector<RoadEdge> edges;
    std::vector<GeoPoint> shapes;
};

enum class SheetFileKind : std::uint8_t
{
    Drawing = 1, // .svw
    Places = 2,  // .tod
    Roads = 3,   // .tot
};

struct ManifestEntry
{
    SheetFileKind kind = SheetFileKind::Drawing;
    std::uint64_t size = 0;
    std::uint32_t crc32 = 0;
};

struct SheetManifest
{
    SheetIdentity id;
    std::uint32_t version = 0;
    std::string name;
    GeoBox bounds;
    std::vector<ManifestEntry> files; // one per SheetFileKind, in kind order
};

} // namespace kelda
