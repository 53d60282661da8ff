/*
 * Converts the drawing, place, road graph and manifest models to their binary files and back. An
 * encoder checks the model while appending to a local ByteWriter and moves the bytes out only at
 * the end, so a failed encode leaves the caller's vector as it was. A decoder resets its output,
 * reads the fields in the order they were written, tests a table's count before resizing for it,
 * and ends in Finish. Both sides spell the layout out by hand, so a changed field must change in
 * the encoder, the decoder and the record size given to canHold.
 */
#include "sheet/SheetCodec.h"

#include "sheet/ByteStream.h"
#include "sheet/Crc32.h"

#include <cstring>
#include <limits>

namespace kelda {
namespace {

// Four characters with no terminating NUL: these may only go to calls that are given the length 4,
// not to string functions.
constexpr char kDrawingMagic[4] = {'K', 'S', 'V', 'W'};
constexpr char kPlacesMagic[4] = {'K', 'T', 'O', 'D'};
constexpr char kRoadsMagic[4] = {'K', 'T', 'O', 'T'};
constexpr char kManifestMagic[4] = {'K', 'I', 'D', 'X'};

// Stores the reason if the caller asked for one. The result is false in either case, so a failed
// check can end its function with a single return Fail(...).
bool Fail(std::string* error, const std::string& why)
{
    if (error)
        *error = why;
    return false;
}

// Both limits are inclusive, so a point exactly on a pole or on the 180th meridian passes.
bool OnGlobe(GeoPoint p)
{
    return p.lon >= -kMaxLongitudeUnits && p.lon <= kMaxLongitudeUnits &&
           p.lat >= -kMaxLatitudeUnits && p.lat <= kMaxLatitudeUnits;
}

// Counts are stored as u32. Where size_t has 64 bits, a larger count would silently lose its upper
// bits in the cast.
bool Fits32(std::size_t n)
{
    return n <= std::numeric_limits<std::uint32_t>::max();
}

// Writes 4 + 2 + 2 + 4 + 4 = 16 bytes, the size kSheetHeaderSize states. ReadHeader must take the
// same fields in the same order.
void WriteHeader(ByteWriter& w, const char (&magic)[4], const SheetIdentity& id)
{
    w.raw(magic, 4);
    w.u16(kSheetFormatVersion);
    w.u16(0);
    w.i32(id.sheet);
    w.i32(id.region);
}

void WriteBox(ByteWriter& w, const GeoBox& b)
{
    w.i32(b.minLon);
    w.i32(b.minLat);
    w.i32(b.maxLon);
    w.i32(b.maxLat);
}

void WritePoint(ByteWriter& w, GeoPoint p)
{
    w.i32(p.lon);
    w.i32(p.lat);
}

bool WriteStrings(ByteWriter& w, const StringPool& pool, std::string* error)
{
    w.u32(pool.size());
    for (const auto& s : pool.strings()) {
        // The length prefix is a u16, so a longer string cannot be stored. The limit counts UTF-8
        // bytes, not characters: 21845 Chinese characters of three bytes each fill it exactly.
        if (s.size() > 0xFFFF)
            return Fail(error, "string longer than 65535 bytes");
        w.text16(s);
    }
    return true;
}

// kNoString marks a missing text and passes without a lookup. Any other value must be a position
// in the pool: with 3 strings, 0 to 2 pass and 3 fails.
bool NameOk(std::uint32_t name, const StringPool& pool)
{
    return name == kNoString || name < pool.size();
}

// Reads the header and rejects a wrong kind of file or format version before any table is touched.
// The text in what names the kind of file at the front of each error message.
bool ReadHeader(ByteReader& r, const char (&magic)[4], const char* what, SheetIdentity& id,
                std::string* error)
{
    char m[4] = {};
    if (!r.raw(m, 4))
        return Fail(error, std::string(what) + ": file too short for its header");
    if (std::memcmp(m, magic, 4) != 0)
        return Fail(error, std::string(what) + ": not a sheet file of this kind (bad magic)");
    // The version is kept here and judged only after r.ok(), so a file that ends inside its header
    // is reported as too short and not as having an odd version.
    const std::uint16_t version = r.u16();
    r.u16(); // flags, none defined yet
    id.sheet = r.i32();
    id.region = r.i32();
    if (!r.ok())
        return Fail(error, std::string(what) + ": file too short for its header");
    if (version != kSheetFormatVersion)
        return Fail(error,
                    std::string(what) + ": unsupported format version " + std::to_string(version));
    return true;
}

bool ReadBox(ByteReader& r, GeoBox& b)
{
    b.minLon = r.i32();
    b.minLat = r.i32();
    b.maxLon = r.i32();
    b.maxLat = r.i32();
    return r.ok();
}

bool ReadStrings(ByteReader& r, StringPool& pool, const char* what, std::string* error)
{
    const std::uint32_t count = r.u32();
    // Even an empty string takes the 2 bytes of its length, so with 100 bytes left no more than 50
    // strings can follow. This keeps a corrupt count from driving the reserve below.
    if (!r.canHold(count, 2))
        return Fail(error, std::string(what) + ": string table larger than the file");
    std::vector<std::string> strings;
    strings.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        strings.push_back(r.text16());
        // The lengths vary, so the test above does not prove that the texts fit; each string needs
        // its own check.
        if (!r.ok())
            return Fail(error, std::string(what) + ": string table cut short");
    }
    pool.assign(std::move(strings));
    return true;
}

// Reads a point table whose records were already bounds-checked in one go.
bool ReadPoints(ByteReader& r, std::uint32_t count, std::vector<GeoPoint>& out)
{
    // Both callers have passed canHold(count, 8) first, so the product is no larger than the bytes
    // that remain and cannot overflow size_t.
    const std::uint8_t* p = r.span(std::size_t(count) * 8);
    if (!p)
        return false;
    out.resize(count);
    for (std::uint32_t i = 0; i < count; ++i, p += 8) {
        out[i] = {LoadI32(p), LoadI32(p + 4)};
        if (!OnGlobe(out[i]))
            return false;
    }
    return true;
}

// Last step of each decoder. Single reads are mostly left unchecked on the way, so r.ok() has to
// be tested here; bytes left over mean that the tables do not account for the whole file.
bool Finish(ByteReader& r, const char* what, std::string* error)
{
    if (!r.ok())
        return Fail(error, std::string(what) + ": file cut short");
    if (r.remaining() != 0)
        return Fail(error, std::string(what) + ": " + std::to_string(r.remaining()) +
                               " unexpected bytes after the last table");
    return true;
}

} // namespace

// ---- .svw -------------------------------------------------------------------------------------

bool EncodeDrawingSheet(const DrawingSheet& sheet, std::vector<std::uint8_t>& out,
                        std::string* error)
{
    ByteWriter w;
    WriteHeader(w, kDrawingMagic, sheet.id);
    WriteBox(w, sheet.bounds);
    if (!WriteStrings(w, sheet.strings, error))
        return false;

    // Summed in 64 bits because features may share parts: the totals written can exceed the sizes
    // of the model's own vectors and must still be compared with the u32 limit.
    std::uint64_t partTotal = 0;
    std::uint64_t pointTotal = 0;
    w.u32(static_cast<std::uint32_t>(sheet.features.size()));
    if (!Fits32(sheet.features.size()))
        return Fail(error, "too many features");
    // First pass: writes the feature records and proves every part and point range. The passes
    // after it index parts and points without further checks, so they must stay behind this one.
    for (const Feature& f : sheet.features) {
        if (!IsKnownFeatureClass(static_cast<std::uint8_t>(f.cls)))
            return Fail(error, "feature of unknown class");
        if (!NameOk(f.name, sheet.strings))
            return Fail(error, "feature name index out of range");
        // Widened before adding, since a 32-bit sum could wrap: 0xFFFFFFFF + 2 would give 1 and
        // pass as a valid range.
        if (std::uint64_t(f.firstPart) + f.partCount > sheet.parts.size())
            return Fail(error, "feature parts out of range");
        for (std::uint32_t k = 0; k < f.partCount; ++k) {
            const Part& part = sheet.parts[f.firstPart + k];
            if (std::uint64_t(part.firstPoint) + part.pointCount > sheet.points.size())
                return Fail(error, "part points out of range");
            pointTotal += part.pointCount;
        }
        partTotal += f.partCount;
        w.u8(static_cast<std::uint8_t>(f.cls));
        w.u8(f.flags);
        w.u16(0);
        w.u32(f.name);
        w.i32(f.attribute);
        w.u32(f.partCount);
    }
    if (partTotal > std::numeric_limits<std::uint32_t>::max() ||
        pointTotal > std::numeric_limits<std::uint32_t>::max())
        return Fail(error, "too many parts or points");

    // Parts and points are reached through the features and not copied from the model's vectors. A
    // part used by two features is written twice, and one that no feature uses is left out. The
    // file therefore needs no first-part or first-point index; the decoder gets them back by
    // adding up the counts.
    w.u32(static_cast<std::uint32_t>(partTotal));
    for (const Feature& f : sheet.features)
        for (std::uint32_t k = 0; k < f.partCount; ++k)
            w.u32(sheet.parts[f.firstPart + k].pointCount);
    w.u32(static_cast<std::uint32_t>(pointTotal));
    for (const Feature& f : sheet.features)
        for (std::uint32_t k = 0; k < f.partCount; ++k) {
            const Part& part = sheet.parts[f.firstPart + k];
            for (std::uint32_t i = 0; i < part.pointCount; ++i)
                WritePoint(w, sheet.points[part.firstPoint + i]);
        }
    out = std::move(w.bytes());
    return true;
}

bool DecodeDrawingSheet(const std::uint8_t* data, std::size_t size, DrawingSheet& out,
                        std::string* error)
{
    static const char* what = "drawing file (.svw)";
    ByteReader r(data, size);
    // Clears what an earlier decode left behind, which also gives the feature boxes a fresh start
    // before they are extended below.
    out = DrawingSheet{};
    if (!ReadHeader(r, kDrawingMagic, what, out.id, error))
        return false;
    if (!ReadBox(r, out.bounds))
        return Fail(error, std::string(what) + ": file cut short");
    if (!ReadStrings(r, out.strings, what, error))
        return false;

    const std::uint32_t featureCount = r.u32();
    // A feature record takes 1 + 1 + 2 + 4 + 4 + 4 = 16 bytes. Once this passes, the reads in the
    // loop cannot run past the end of the data.
    if (!r.canHold(featureCount, 16))
        return Fail(error, std::string(what) + ": feature table larger than the file");
    out.features.resize(featureCount);
    std::uint64_t partSum = 0;
    for (Feature& f : out.features) {
        const std::uint8_t cls = r.u8();
        f.flags = r.u8();
        r.u16();
        f.name = r.u32();
        f.attribute = r.i32();
        f.partCount = r.u32();
        // Checked on the raw byte, before the cast, so that f.cls never holds a value the enum
        // does not know and GeometryOf below gets a valid class.
        if (!IsKnownFeatureClass(cls))
            return Fail(error,
                        std::string(what) + ": feature of unknown class " + std::to_string(cls));
        f.cls = static_cast<FeatureClass>(cls);
        if (!NameOk(f.name, out.strings))
            return Fail(error, std::string(what) + ": feature name index out of range");
        if (f.partCount == 0)
            return Fail(error, std::string(what) + ": feature without geometry");
        if (GeometryOf(f.cls) == GeometryKind::Point && f.partCount != 1)
            return Fail(error, std::string(what) + ": label point with several parts");
        // The file holds only counts, and the running sum supplies the start: part counts 2, 1, 3
        // give firstPart 0, 2, 3 and a partSum of 6.
        f.firstPart = static_cast<std::uint32_t>(partSum);
        partSum += f.partCount;
        // Tested on each round so that the cast to u32 in the next round loses nothing.
        if (partSum > std::numeric_limits<std::uint32_t>::max())
            return Fail(error, std::string(what) + ": too many parts");
    }

    const std::uint32_t partCount = r.u32();
    // The count is stored as well as implied by the features. Equality here is what keeps
    // firstPart + k inside out.parts in the geometry loop further down.
    if (partCount != partSum)
        return Fail(error, std::string(what) + ": part table does not match the features");
    if (!r.canHold(partCount, 4))
        return Fail(error, std::string(what) + ": part table larger than the file");
    out.parts.resize(partCount);
    std::uint64_t pointSum = 0;
    for (Part& part : out.parts) {
        // Same scheme as for the features: point counts 4, 3, 5 give firstPoint 0, 4, 7 and
        // require 12 points in all.
        part.firstPoint = static_cast<std::uint32_t>(pointSum);
        part.pointCount = r.u32();
        if (part.pointCount == 0)
            return Fail(error, std::string(what) + ": empty part");
        pointSum += part.pointCount;
        if (pointSum > std::numeric_limits<std::uint32_t>::max())
            return Fail(error, std::string(what) + ": too many points");
    }

    const std::uint32_t pointCount = r.u32();
    if (pointCount != pointSum)
        return Fail(error, std::string(what) + ": point table does not match the parts");
    if (!r.canHold(pointCount, 8))
        return Fail(error, std::string(what) + ": point table larger than the file");
    if (!ReadPoints(r, pointCount, out.points))
        return Fail(error, std::string(what) + ": coordinate off the globe");

    // Has to wait until features, parts and points are all loaded, because the minimum length of a
    // part depends on the class of its feature: 3 points for an area, 2 for a line, exactly 1 for
    // a label.
    for (Feature& f : out.features) {
        const GeometryKind kind = GeometryOf(f.cls);
        for (std::uint32_t k = 0; k < f.partCount; ++k) {
            const Part& part = out.parts[f.firstPart + k];
            if ((kind == GeometryKind::Area && part.pointCount < 3) ||
                (kind == GeometryKind::Line && part.pointCount < 2) ||
                (kind == GeometryKind::Point && part.pointCount != 1))
                return Fail(error, std::string(what) + ": part too short for its feature");
            // The box is not stored in the file, so it is worked out from all points of the
            // feature's parts.
            for (std::uint32_t i = 0; i < part.pointCount; ++i)
                f.box.extend(out.points[part.firstPoint + i]);
        }
    }
    return Finish(r, what, error);
}

// ---- .tod -------------------------------------------------------------------------------------

bool EncodePlaceSheet(const PlaceSheet& sheet, std::vector<std::uint8_t>& out, std::string* error)
{
    ByteWriter w;
    WriteHeader(w, kPlacesMagic, sheet.id);
    if (!WriteStrings(w, sheet.strings, error))
        return false;
    // A place refers to its city by a u16 in which kNoCity means none. Staying below that number
    // keeps a real index from being taken for it.
    if (sheet.cities.size() >= kNoCity)
        return Fail(error, "too many cities in one sheet");
    w.u32(static_cast<std::uint32_t>(sheet.cities.size()));
    for (const CityRecord& c : sheet.cities) {
        if (!NameOk(c.name, sheet.strings))
            return Fail(error, "city name index out of range");
        if (c.region < 1 || c.region > 32)
            return Fail(error, "city region number outside 1..32");
        w.u32(c.name);
        w.u8(c.region);
        w.u8(static_cast<std::uint8_t>(c.kind));
        w.u16(0);
        w.i32(c.code);
        WritePoint(w, c.seat);
    }
    if (!Fits32(sheet.places.size()))
        return Fail(error, "too many places");
    w.u32(static_cast<std::uint32_t>(sheet.places.size()));
    for (const PlaceRecord& p : sheet.places) {
        if (!NameOk(p.name, sheet.strings) || !NameOk(p.initials, sheet.strings) ||
            !NameOk(p.address, sheet.strings) || !NameOk(p.phone, sheet.strings))
            return Fail(error, "place text index out of range");
        // The cities were written first, and the reader relies on that order too: it checks the
        // same index against the city count it has already read.
        if (p.city != kNoCity && p.city >= sheet.cities.size())
            return Fail(error, "place city index out of range");
        WritePoint(w, p.position);
        w.u8(static_cast<std::uint8_t>(p.kind));
        w.u8(p.major);
        w.u8(p.sub);
        w.u8(0);
        w.u16(p.city);
        w.u16(p.rank);
        w.u32(p.name);
        w.u32(p.initials);
        w.u32(p.address);
        w.u32(p.phone);
    }
    out = std::move(w.bytes());
    return true;
}

bool DecodePlaceSheet(const std::uint8_t* data, std::size_t size, PlaceSheet& out,
                      std::string* error)
{
    static const char* what = "place file (.tod)";
    ByteReader r(data, size);
    out = PlaceSheet{};
    if (!ReadHeader(r, kPlacesMagic, what, out.id, error))
        return false;
    if (!ReadStrings(r, out.strings, what, error))
        return false;

    const std::uint32_t cityCount = r.u32();
    // The first test mirrors the encoder's limit; the second uses the fixed 20-byte city record: 4
    // + 1 + 1 + 2 + 4 + 4 + 4.
    if (cityCount >= kNoCity || !r.canHold(cityCount, 20))
        return Fail(error, std::string(what) + ": city table larger than the file");
    out.cities.resize(cityCount);
    for (CityRecord& c : out.cities) {
        c.name = r.u32();
        c.region = r.u8();
        const std::uint8_t kind = r.u8();
        // Reserved bytes are read only to step over them. Their value is not checked, so a file
        // with something other than zero here still decodes.
        r.u16();
        c.code = r.i32();
        c.seat.lon = r.i32();
        c.seat.lat = r.i32();
        // The kind stays a plain byte until it has passed the range test; only then is it cast to
        // PlaceKind.
        if (!NameOk(c.name, out.strings) || c.region < 1 || c.region > 32 || kind > kMaxPlaceKind ||
            !OnGlobe(c.seat))
            return Fail(error, std::string(what) + ": malformed city record");
        c.kind = static_cast<PlaceKind>(kind);
    }

    const std::uint32_t placeCount = r.u32();
    // 8 bytes of position, 4 of kind, major, sub and padding, 4 of city and rank, and 16 for the
    // four text indexes make 32.
    if (!r.canHold(placeCount, 32))
        return Fail(error, std::string(what) + ": place table larger than the file");
    out.places.resize(placeCount);
    for (PlaceRecord& p : out.places) {
        p.position.lon = r.i32();
        p.position.lat = r.i32();
        const std::uint8_t kind = r.u8();
        p.major = r.u8();
        p.sub = r.u8();
        r.u8();
        p.city = r.u16();
        p.rank = r.u16();
        p.name = r.u32();
        p.initials = r.u32();
        p.address = r.u32();
        p.phone = r.u32();
        if (kind > kMaxPlaceKind || p.major > kMaxPlaceMajor || !OnGlobe(p.position) ||
            (p.city != kNoCity && p.city >= cityCount) || !NameOk(p.name, out.strings) ||
            !NameOk(p.initials, out.strings) || !NameOk(p.address, out.strings) ||
            !NameOk(p.phone, out.strings))
            return Fail(error, std::string(what) + ": malformed place record");
        p.kind = static_cast<PlaceKind>(kind);
    }
    return Finish(r, what, error);
}

// ---- .tot -------------------------------------------------------------------------------------

bool EncodeRoadGraphSheet(const RoadGraphSheet& sheet, std::vector<std::uint8_t>& out,
                          std::string* error)
{
    ByteWriter w;
    WriteHeader(w, kRoadsMagic, sheet.id);
    if (!WriteStrings(w, sheet.strings, error))
        return false;
    // All three counts are tested before the first cast, so none of the tables can start with a
    // shortened count.
    if (!Fits32(sheet.nodes.size()) || !Fits32(sheet.edges.size()) || !Fits32(sheet.shapes.size()))
        return Fail(error, "road graph too large");
    w.u32(static_cast<std::uint32_t>(sheet.nodes.size()));
    for (const RoadNode& n : sheet.nodes) {
        WritePoint(w, n.position);
        w.u8(n.flags);
        w.u8(0);
        w.u16(0);
    }
    w.u32(static_cast<std::uint32_t>(sheet.edges.size()));
    for (const RoadEdge& e : sheet.edges) {
        if (e.from >= sheet.nodes.size() || e.to >= sheet.nodes.size())
            return Fail(error, "edge node index out of range");
        // Added in 64 bits so that a large firstShape cannot wrap around into the valid range.
        if (std::uint64_t(e.firstShape) + e.shapeCount > sheet.shapes.size())
            return Fail(error, "edge shape out of range");
        if (!IsRoadClass(e.roadClass))
            return Fail(error, "edge of a class that is not a road");
        if (!NameOk(e.name, sheet.strings))
            return Fail(error, "edge name index out of range");
        w.u32(e.from);
        w.u32(e.to);
        w.u8(static_cast<std::uint8_t>(e.roadClass));
        w.u8(e.flags);
        w.u16(e.speedKmh);
        w.u32(e.lengthDecimetres);
        w.u32(e.name);
        w.u32(e.firstShape);
        w.u32(e.shapeCount);
    }
    // Unlike the parts of a drawing, shape points are copied as they stand, because each edge
    // stores its own firstShape. Reordering them here would break those indexes.
    w.u32(static_cast<std::uint32_t>(sheet.shapes.size()));
    for (GeoPoint p : sheet.shapes)
        WritePoint(w, p);
    out = std::move(w.bytes());
    return true;
}

bool DecodeRoadGraphSheet(const std::uint8_t* data, std::size_t size, RoadGraphSheet& out,
                          std::string* error)
{
    static const char* what = "road file (.tot)";
    ByteReader r(data, size);
    out = RoadGraphSheet{};
    if (!ReadHeader(r, kRoadsMagic, what, out.id, error))
        return false;
    if (!ReadStrings(r, out.strings, what, error))
        return false;

    const std::uint32_t nodeCount = r.u32();
    if (!r.canHold(nodeCount, 12))
        return Fail(error, std::string(what) + ": node table larger than the file");
    out.nodes.resize(nodeCount);
    for (RoadNode& n : out.nodes) {
        n.position.lon = r.i32();
        n.position.lat = r.i32();
        n.flags = r.u8();
        r.u8();
        r.u16();
        if (!OnGlobe(n.position))
            return Fail(error, std::string(what) + ": node off the globe");
    }

    const std::uint32_t edgeCount = r.u32();
    // 8 bytes of node indexes, 4 of class, flags and speed, and 16 for length, name, first shape
    // and shape count make 28.
    if (!r.canHold(edgeCount, 28))
        return Fail(error, std::string(what) + ": edge table larger than the file");
    out.edges.resize(edgeCount);
    for (RoadEdge& e : out.edges) {
        e.from = r.u32();
        e.to = r.u32();
        const std::uint8_t cls = r.u8();
        e.flags = r.u8();
        e.speedKmh = r.u16();
        e.lengthDecimetres = r.u32();
        e.name = r.u32();
        e.firstShape = r.u32();
        e.shapeCount = r.u32();
        e.roadClass = static_cast<FeatureClass>(cls);
        // IsKnownFeatureClass comes before IsRoadClass, so the latter is asked only about values
        // the enum knows. The nodes precede the edges in the file, which lets both ends be checked
        // at once.
        if (e.from >= nodeCount || e.to >= nodeCount || !IsKnownFeatureClass(cls) ||
            !IsRoadClass(e.roadClass) || !NameOk(e.name, out.strings))
            return Fail(error, std::string(what) + ": malformed edge record");
    }

    const std::uint32_t shapeCount = r.u32();
    if (!r.canHold(shapeCount, 8))
        return Fail(error, std::string(what) + ": shape table larger than the file");
    if (!ReadPoints(r, shapeCount, out.shapes))
        return Fail(error, std::string(what) + ": shape point off the globe");
    // The shape table follows the edges, so its size is unknown while they are read and their
    // ranges can only be checked now.
    for (const RoadEdge& e : out.edges)
        if (std::uint64_t(e.firstShape) + e.shapeCount > shapeCount)
            return Fail(error, std::string(what) + ": edge shape out of range");
    return Finish(r, what, error);
}

// ---- .idx -------------------------------------------------------------------------------------

bool EncodeSheetManifest(const SheetManifest& m, std::vector<std::uint8_t>& out, std::string* error)
{
    if (m.name.size() > kMaxSheetNameBytes)
        return Fail(error, "sheet name longer than 255 bytes");
    if (m.files.size() != 3)
        return Fail(error, "a manifest lists exactly the three data files");
    ByteWriter w;
    WriteHeader(w, kManifestMagic, m.id);
    w.u32(m.version);
    WriteBox(w, m.bounds);
    w.text16(m.name);
    w.u8(static_cast<std::uint8_t>(m.files.size()));
    w.u8(0);
    w.u16(0);
    for (std::size_t i = 0; i < m.files.size(); ++i) {
        // An entry's kind is its position plus one, so the three entries must carry 1, 2 and 3 in
        // this order. The decoder insists on the same order.
        if (static_cast<std::size_t>(m.files[i].kind) != i + 1)
            return Fail(error, "manifest files out of order");
        w.u8(static_cast<std::uint8_t>(m.files[i].kind));
        w.u8(0);
        w.u16(0);
        w.u64(m.files[i].size);
        w.u32(m.files[i].crc32);
    }
    // The checksum is taken before it is appended and so covers everything from the magic to the
    // last file entry, but not itself.
    w.u32(Crc32(w.bytes().data(), w.size()));
    out = std::move(w.bytes());
    return true;
}

bool DecodeSheetManifest(const std::uint8_t* data, std::size_t size, SheetManifest& out,
                         std::string* error)
{
    static const char* what = "manifest (.idx)";
    ByteReader r(data, size);
    out = SheetManifest{};
    if (!ReadHeader(r, kManifestMagic, what, out.id, error))
        return false;
    out.version = r.u32();
    ReadBox(r, out.bounds);
    out.name = r.text16();
    const std::uint8_t fileCount = r.u8();
    r.u8();
    r.u16();
    // Covers all reads since the header, including the ReadBox call whose result is not used. It
    // must precede the checks on name and file count, which would otherwise judge values that were
    // never read.
    if (!r.ok())
        return Fail(error, std::string(what) + ": file cut short");
    if (out.name.size() > kMaxSheetNameBytes)
        return Fail(error, std::string(what) + ": sheet name too long");
    if (fileCount != 3)
        return Fail(error, std::string(what) + ": must list the three data files");
    for (std::uint8_t i = 0; i < fileCount; ++i) {
        ManifestEntry e;
        const std::uint8_t kind = r.u8();
        r.u8();
        r.u16();
        e.size = r.u64();
        e.crc32 = r.u32();
        if (kind != i + 1)
            return Fail(error, std::string(what) + ": files out of order");
        e.kind = static_cast<SheetFileKind>(kind);
        out.files.push_back(e);
    }
    // Noted before the checksum is read, so it is the number of bytes the checksum covers. With a
    // 9-byte name the manifest has 103 bytes and covered is 99.
    const std::size_t covered = r.offset();
    const std::uint32_t stored = r.u32();
    // Runs before the comparison because it proves that the stored checksum was read in full and
    // that nothing follows it.
    if (!Finish(r, what, error))
        return false;
    if (Crc32(data, covered) != stored)
        return Fail(error, std::string(what) + ": checksum mismatch");
    return true;
}

} // namespace kelda
