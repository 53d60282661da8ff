/*
 * Checks how map sheets are encoded, written, read back and refused when damaged, with sheets
 * built in memory as input. Some tests hand byte vectors straight to the decoders, so a single
 * field can be damaged at a computed offset. Others go through files in a temporary folder, where
 * the manifest's sizes and checksums guard the data files. The rest pin down smaller pieces: the
 * checksum, the splitting of roads into graph edges, the directory text and long text fields.
 * Offsets computed here repeat the file layout, so a change of format must be carried over to
 * them.
 */
#include "sheet/SheetCodec.h"

#include "sheet/ByteStream.h"
#include "sheet/Crc32.h"
#include "sheet/SheetDirectory.h"
#include "sheet/SheetFiles.h"
#include "sheet/testing/FixtureSheets.h"
#include "sheet/testing/TempFolder.h"

#include <cstring>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <random>

namespace fs = std::filesystem;
using namespace kelda;

namespace {

using fixtures::TempFolder;

struct Encoded
{
    std::vector<std::uint8_t> svw, tod, tot, idx;
};

// Encodes a sheet to its four files in memory. The manifest comes last because it needs the sizes
// of the other three. Only the drawing entry gets a real checksum; the zeros do no harm, since the
// tests pass these bytes to decoders that each see one file and cannot compare across files.
Encoded EncodeFixture(const SheetContent& c)
{
    Encoded e;
    EXPECT_TRUE(EncodeDrawingSheet(c.drawing, e.svw));
    EXPECT_TRUE(EncodePlaceSheet(c.places, e.tod));
    EXPECT_TRUE(EncodeRoadGraphSheet(c.roads, e.tot));
    SheetManifest m;
    m.id = c.drawing.id;
    m.version = 7;
    m.name = "北京市";
    m.files = {{SheetFileKind::Drawing, e.svw.size(), Crc32(e.svw.data(), e.svw.size())},
               {SheetFileKind::Places, e.tod.size(), 0},
               {SheetFileKind::Roads, e.tot.size(), 0}};
    EXPECT_TRUE(EncodeSheetManifest(m, e.idx));
    return e;
}

// Overwrites four bytes in place, lowest byte first: 0x01020304 is stored as 04 03 02 01. The
// length stays the same, so a decoder meets a wrong value, not a short file. The caller must keep
// at + 4 within the vector.
void PutU32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

} // namespace

TEST(Crc32, MatchesTheStandardCheckValue)
{
    EXPECT_EQ(Crc32("123456789", 9), 0xCBF43926u);
    // The third argument carries the checksum of the bytes before, so data fed in pieces must give
    // the same result as in one run.
    EXPECT_EQ(Crc32("56789", 5, Crc32("1234", 4)), 0xCBF43926u);
}

TEST(SheetFiles, RoundTripKeepsEveryTable)
{
    TempFolder tmp;
    const SheetContent built = fixtures::MakeFixtureSheet(fixtures::kFixtureBeijing).build();
    std::string error;
    ASSERT_TRUE(WriteSheet(tmp.path, built, 42, "北京市", &error)) << error;

    SheetContent read;
    SheetManifest manifest;
    ASSERT_TRUE(ReadSheet(tmp.path, 101, read, manifest, true, &error)) << error;
    EXPECT_EQ(manifest.version, 42u);
    EXPECT_EQ(manifest.name, "北京市");
    EXPECT_EQ(manifest.id.region, 1);
    EXPECT_EQ(manifest.bounds, built.drawing.bounds);

    const DrawingSheet& d = read.drawing;
    // An assertion rather than an expectation, because the loop below indexes both feature lists
    // with the same i.
    ASSERT_EQ(d.features.size(), built.drawing.features.size());
    EXPECT_EQ(d.points.size(), built.drawing.points.size());
    for (std::size_t i = 0; i < d.features.size(); ++i) {
        EXPECT_EQ(d.features[i].cls, built.drawing.features[i].cls);
        EXPECT_EQ(d.features[i].attribute, built.drawing.features[i].attribute);
        // Names are compared as text, each looked up in its own string table; a bare index means
        // nothing outside the table it belongs to.
        EXPECT_EQ(d.strings.at(d.features[i].name),
                  built.drawing.strings.at(built.drawing.features[i].name));
        EXPECT_EQ(d.features[i].box, built.drawing.features[i].box);
    }
    EXPECT_EQ(d.points, built.drawing.points);

    ASSERT_EQ(read.places.places.size(), 4u);
    EXPECT_EQ(read.places.strings.at(read.places.places[1].name), "人民医院");
    EXPECT_EQ(read.places.places[1].major, 8);
    ASSERT_EQ(read.places.cities.size(), 1u);
    EXPECT_EQ(read.places.cities[0].region, 1);

    // A 6 x 6 grid: 36 crossings; every line of 6 points splits into 5 edges at the crossings.
    EXPECT_EQ(read.roads.nodes.size(), 36u);
    EXPECT_EQ(read.roads.edges.size(), 12u * 5u);
    for (const RoadEdge& e : read.roads.edges) {
        // Each grid point is a crossing and so a node, which leaves no points between the ends of
        // an edge to store as shape.
        EXPECT_EQ(e.shapeCount, 0u);
        EXPECT_GT(e.lengthDecimetres, 0u);
    }
}

// A road becomes one edge unless another road uses one of its inner points. First a is shared but
// is an end anyway, so two roads give two edges. Once the third road starts at m, the long road
// counts as a-m and m-c, and with the two others that makes four.
TEST(SheetBuilder, RoadsSplitOnlyAtSharedPoints)
{
    SheetBuilder b(1, 1);
    const GeoPoint a{0, 0}, m{100, 0}, c{200, 0}, up{100, 100};
    b.addRoad(FeatureClass::Primary, {a, m, c}, "长路");
    b.addRoad(FeatureClass::Service, {a, {0, 50}, {0, 100}});
    const RoadGraphSheet g = b.build().roads;
    EXPECT_EQ(g.nodes.size(), 3u); // a, c and the far end of the second road; m is not shared
    EXPECT_EQ(g.edges.size(), 2u);
    // The unshared m survives as the single shape point of the long road's edge, so the drawn
    // course is not lost.
    EXPECT_EQ(g.edges[0].shapeCount, 1u);
    EXPECT_EQ(g.shapes[g.edges[0].firstShape], m);

    b.addRoad(FeatureClass::Residential, {m, up});
    EXPECT_EQ(b.build().roads.edges.size(), 4u); // the long road now splits at m
}

// Every proper prefix of every file, and every file with a byte appended, is refused.
TEST(SheetCodec, RefusesEveryTruncationAndTrailingBytes)
{
    // The loop below copies and decodes a prefix for each length, so its cost grows with the
    // square of the file size; keep this fixture small.
    const Encoded e =
        EncodeFixture(fixtures::MakeFixtureSheet(fixtures::kFixtureBeijing, 3).build());
    struct Case
    {
        const char* name;
        const std::vector<std::uint8_t>* bytes;
        std::function<bool(const std::vector<std::uint8_t>&, std::string*)> decode;
    };
    const Case cases[] = {
        {"svw", &e.svw,
         [](const auto& b, std::string* err) {
             DrawingSheet s;
             return DecodeDrawingSheet(b, s, err);
         }},
        {"tod", &e.tod,
         [](const auto& b, std::string* err) {
             PlaceSheet s;
             return DecodePlaceSheet(b, s, err);
         }},
        {"tot", &e.tot,
         [](const auto& b, std::string* err) {
             RoadGraphSheet s;
             return DecodeRoadGraphSheet(b, s, err);
         }},
        {"idx", &e.idx,
         [](const auto& b, std::string* err) {
             SheetManifest s;
             return DecodeSheetManifest(b, s, err);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        // The whole file has to decode first, otherwise the refusals below would prove nothing
        // about the cut.
        ASSERT_TRUE(c.decode(*c.bytes, &error)) << error;
        // Starts at 0, so empty input is covered too, and stops one byte short of the whole file.
        for (std::size_t n = 0; n < c.bytes->size(); ++n) {
            const std::vector<std::uint8_t> prefix(c.bytes->begin(), c.bytes->begin() + long(n));
            // Cleared each round, so a message left from the previous prefix cannot pass for this
            // one's.
            error.clear();
            ASSERT_FALSE(c.decode(prefix, &error)) << "prefix of " << n << " bytes";
            ASSERT_FALSE(error.empty());
        }
        auto longer = *c.bytes;
        longer.push_back(0);
        EXPECT_FALSE(c.decode(longer, &error));
    }
}

TEST(SheetCodec, RefusesDamagedFieldsWithAReason)
{
    const Encoded e =
        EncodeFixture(fixtures::MakeFixtureSheet(fixtures::kFixtureBeijing, 3).build());
    DrawingSheet probe;
    // Decoded only to learn the string lengths, from which the offsets of the later fields follow.
    ASSERT_TRUE(DecodeDrawingSheet(e.svw, probe));
    // Offsets in the drawing file: header 16, bounds 16, then the string table.
    std::size_t stringsEnd = 32 + 4;
    for (const auto& s : probe.strings.strings())
        stringsEnd += 2 + s.size();
    // The feature count sits at stringsEnd and takes four bytes; the first feature record follows
    // it.
    const std::size_t firstFeature = stringsEnd + 4;

    struct Case
    {
        const char* name;
        std::function<void(std::vector<std::uint8_t>&)> damage;
        const char* reason;
    };
    // Each reason is a fragment of the message expected from the check of that very field, so a
    // refusal for some other cause fails the test. Within a feature the class is at offset 0, the
    // name index at 4 and the part count at 12. The last four bytes of the file are a coordinate;
    // at 360000 units to a degree, 91 degrees lies just past the pole.
    const Case cases[] = {
        {"magic", [](auto& b) { b[0] = 'X'; }, "bad magic"},
        {"version", [](auto& b) { b[4] = 2; }, "unsupported format version 2"},
        {"huge string count", [](auto& b) { PutU32(b, 32, 0xFFFFFFF0u); }, "string table"},
        {"huge feature count", [&](auto& b) { PutU32(b, stringsEnd, 0x7FFFFFFFu); },
         "feature table"},
        {"unknown class", [&](auto& b) { b[firstFeature] = 200; }, "unknown class"},
        {"name out of range", [&](auto& b) { PutU32(b, firstFeature + 4, 999999); }, "name index"},
        {"part count mismatch", [&](auto& b) { PutU32(b, firstFeature + 12, 2); }, "part table"},
        {"coordinate off the globe",
         [](auto& b) { PutU32(b, b.size() - 4, static_cast<std::uint32_t>(91 * 360000)); },
         "off the globe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case, so damages do not pile up and hide one another.
        auto bytes = e.svw;
        c.damage(bytes);
        DrawingSheet out;
        std::string error;
        EXPECT_FALSE(DecodeDrawingSheet(bytes, out, &error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }

    auto idx = e.idx;
    idx[20] ^= 1; // inside the version field, covered by the manifest's checksum
    SheetManifest m;
    std::string error;
    EXPECT_FALSE(DecodeSheetManifest(idx, m, &error));
    EXPECT_NE(error.find("checksum"), std::string::npos) << error;

    auto tot = e.tot;
    RoadGraphSheet g;
    ASSERT_TRUE(DecodeRoadGraphSheet(tot, g));
    // The road file has no bounds block: its string count follows the 16-byte header directly.
    std::size_t edgesAt = 16 + 4;
    for (const auto& s : g.strings.strings())
        edgesAt += 2 + s.size();
    // Skips the node count, 12 bytes per node and the edge count. With 9 nodes that is 4 + 108 + 4
    // = 116 bytes, and valid node indices would run from 0 to 8.
    edgesAt += 4 + g.nodes.size() * 12 + 4;
    PutU32(tot, edgesAt, static_cast<std::uint32_t>(g.nodes.size())); // 'from' one past the end
    EXPECT_FALSE(DecodeRoadGraphSheet(tot, g, &error));
    EXPECT_NE(error.find("edge"), std::string::npos) << error;
}

TEST(SheetFiles, ReadSheetRefusesFilesThatDifferFromTheManifest)
{
    TempFolder tmp;
    std::string error;
    ASSERT_TRUE(
        fixtures::MakeFixtureSheet(fixtures::kFixtureBeijing).write(tmp.path, 1, "x", &error));
    const fs::path svw = SheetFilePath(tmp.path, 101, ".svw");
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(ReadFileBytes(svw, bytes));

    // Same size, one coordinate changed: only the checksum notices.
    auto changed = bytes;
    // Flips the lowest bit of the second last 32-bit value, which moves it by one unit; the file
    // still decodes as well formed.
    changed[changed.size() - 8] ^= 1;
    ASSERT_TRUE(WriteFileAtomically(svw, changed));
    SheetContent c;
    SheetManifest m;
    // The pair of calls shows what the fifth argument does: the same files pass without the
    // checksum comparison and fail with it.
    EXPECT_TRUE(ReadSheet(tmp.path, 101, c, m, false, &error)) << error;
    EXPECT_FALSE(ReadSheet(tmp.path, 101, c, m, true, &error));
    EXPECT_NE(error.find("checksum"), std::string::npos) << error;

    changed.pop_back();
    ASSERT_TRUE(WriteFileAtomically(svw, changed));
    // Sizes are compared even when checksums are not asked for.
    EXPECT_FALSE(ReadSheet(tmp.path, 101, c, m, false, &error));
    EXPECT_NE(error.find("size"), std::string::npos) << error;

    fs::remove(svw);
    EXPECT_FALSE(ReadSheet(tmp.path, 101, c, m, false, &error));
    EXPECT_FALSE(ReadSheet(tmp.path, 999, c, m, false, &error));
}

TEST(SheetDirectory, ParsesLinesAndSkipsBadOnes)
{
    int skipped = 0;
    // Also covers a CRLF line end, which must not stay in the name, and a last line without a
    // newline. Three lines are malformed: a sheet that is no number, a negative region and a
    // missing name. The repeated 101 yields no entry either, yet the count stays at 3.
    const auto entries = ParseSheetDirectory("# comment\n"
                                             "101\t1\t北京市\r\n"
                                             "\n"
                                             "202\t22\t天津市\n"
                                             "101\t5\t重复\n"
                                             "x\t1\tbad\n"
                                             "303\t-4\tneg\n"
                                             "404\t2\n"
                                             "505\t3243\t上海市",
                                             &skipped);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, "北京市");
    EXPECT_EQ(entries[0].region, 1); // the first line of a sheet wins
    EXPECT_EQ(entries[2].sheet, 505);
    EXPECT_EQ(skipped, 3);

    const auto again = ParseSheetDirectory(FormatSheetDirectory(entries));
    ASSERT_EQ(again.size(), 3u);
    EXPECT_EQ(again[1].name, "天津市");
}

TEST(ByteWriter, CutsOverlongTextOnACharacterBoundary)
{
    std::string text;
    // Stops at 70002 bytes, more than the 65535 that a 16-bit length can express.
    while (text.size() < 70000)
        text += "路"; // three bytes each
    ByteWriter w;
    w.text16(text);
    ByteReader r(w.bytes().data(), w.size());
    const std::string back = r.text16();
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(back.size() % 3, 0u);
    EXPECT_EQ(back.size(), 65535u - 65535u % 3);
}
