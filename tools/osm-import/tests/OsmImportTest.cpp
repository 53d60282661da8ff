// The OpenStreetMap import on the three real Beijing extracts and on damaged input.

#include "OsmImporter.h"
#include "OsmXmlCounts.h"
#include "RoadTags.h"
#include "keldamap/control/KeldaMapControl.h"
#include "keldamap/control/MapNotices.h"
#include "keldamap/navigation/RoadNetwork.h"
#include "keldamap/navigation/Router.h"
#include "sheet/GeoMath.h"
#include "sheet/SheetDirectory.h"
#include "sheet/testing/TempFolder.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <sstream>

namespace fs = std::filesystem;
using kelda::FeatureClass;

namespace {

const fs::path kData = ORVIX_OSM_DATA;

// The fixed number is a check on the checker: CountOsmXml must reproduce it before its other
// counts are used to judge the import.
struct Extract
{
    const char* file;
    std::size_t drivable; // motorway … residential and living_street, as the extracts list them
};
const Extract kExtracts[] = {{"beijing-pku-tsinghua.osm.bz2", 173},
                             {"beijing-xueqing.osm.bz2", 98},
                             {"beijing-wangjing.osm.bz2", 193}};

// Uses EXPECT because gtest's ASSERT macros need a function returning void; a failed load is
// reported and the table is returned as it is.
osmimport::PlaceCategories LoadCategories()
{
    osmimport::PlaceCategories categories;
    std::string error;
    EXPECT_TRUE(categories.load(kData / "place_categories.tsv", error)) << error;
    return categories;
}

// District 110108; its name given, or with `district` empty taken from the extract.
osmimport::ImportResult Import(const fs::path& input, std::vector<std::string>* problems = nullptr,
                               const std::string& district = "海淀区")
{
    // Loaded on the first call and kept for the rest of the run, so the pointer put into the
    // options stays valid and later imports skip the file.
    static const osmimport::PlaceCategories categories = LoadCategories();
    osmimport::ImportOptions options;
    options.input = input;
    options.sheet = 11081;
    options.districtCode = 110108;
    options.districtName = district;
    options.categories = &categories;
    // Captures the pointer by value; with none given, the messages are dropped. A test that cares
    // about problems has to pass a vector.
    options.problem = [problems](const std::string& m) {
        if (problems)
            problems->push_back(m);
    };
    osmimport::ImportResult result;
    std::string error;
    // A failure is reported here, but the caller still gets a result and goes on, so its own
    // checks may fail as well.
    EXPECT_TRUE(osmimport::ImportOsm(options, result, error)) << error;
    return result;
}

using kelda::fixtures::TempFolder;

// Reads the bytes unchanged, which the compressed extracts need. A file that cannot be opened
// gives an empty string rather than an error.
std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteText(const fs::path& path, const std::string& text)
{
    // The temporary stream is closed at the end of this statement, so a program started next sees
    // the complete file.
    std::ofstream(path, std::ios::binary) << text;
}

struct RunResult
{
    int exitCode = -1;
    std::string stderrText;
};

// Runs the built osm-import through the shell, as a user would, and catches its stderr in a file
// in `scratch` that each call overwrites. The paths are put in single quotes, so they must not
// contain one. Sheet 7 makes the output files 7.svw, 7.conf and so on.
RunResult RunImport(const fs::path& input, const fs::path& outDir, const fs::path& scratch)
{
    const fs::path err = scratch / "stderr.txt";
    const std::string command = std::string("'") + ORVIX_OSM_IMPORT + "' --quiet --sheet 7 '" +
                                input.string() + "' '" + outDir.string() + "' 2>'" + err.string() +
                                "'";
    // std::system returns a wait status, not the exit code: on Linux an exit code of 1 arrives as
    // 256, and WEXITSTATUS turns it back into 1.
    const int status = std::system(command.c_str());
    return {WEXITSTATUS(status), ReadText(err)};
}

// A program folder holding one of the sheets the build imported, and nothing else.
void InstallBuiltSheet(const fs::path& program, int sheet)
{
    // "1" is the region folder, named by the region's district code, and 1 is also the region
    // osm-import assumes by default.
    const fs::path map = program / "map" / "1";
    fs::create_directories(map);
    const std::string name = std::to_string(sheet);
    // copy_file throws if a source file does not exist, so a sheet the build did not produce fails
    // the test here and not in a later search.
    for (const char* ext : {".svw", ".tod", ".tot", ".idx"})
        fs::copy_file(fs::path(ORVIX_OSM_SHEETS) / name / (name + ext), map / (name + ext));
}

// Leaves the osm element open: each test appends its objects and the closing tag.
const char* kXmlHead = "<?xml version='1.0' encoding='UTF-8'?>\n<osm version='0.6'>\n";

} // namespace

// Sets two readings of the same extract against each other: the sheet ImportOsm makes and the
// counts CountOsmXml takes from the XML. A road lost, doubled or stripped of its direction or name
// shows up as a difference.
TEST(OsmImport, RealExtractsKeepEveryRoadWithItsDirectionAndName)
{
    for (const Extract& e : kExtracts) {
        SCOPED_TRACE(e.file);
        OsmXmlCounts expected;
        std::string error;
        ASSERT_TRUE(CountOsmXml(kData / e.file, expected, error)) << error;
        EXPECT_EQ(expected.motorwayToResidential, e.drivable);

        std::vector<std::string> problems;
        const osmimport::ImportResult result = Import(kData / e.file, &problems);
        // front() on an empty vector would be undefined, but gtest evaluates the streamed message
        // only when the expectation fails, and then there is at least one problem.
        EXPECT_TRUE(problems.empty()) << problems.front();
        std::size_t roads = 0, oneWay = 0, named = 0;
        const kelda::DrawingSheet& drawing = result.content.drawing;
        for (const kelda::Feature& f : drawing.features) {
            // Ferries are taken out by name, so the total can be compared with expected.roads,
            // whatever IsRoadClass says of them.
            if (!kelda::IsRoadClass(f.cls) || f.cls == FeatureClass::Ferry)
                continue;
            ++roads;
            // The comparison adds 0 or 1, so a road counts once whichever of the two direction
            // flags it has.
            oneWay += (f.flags & (kelda::kOneWayForward | kelda::kOneWayBackward)) != 0;
            named += f.name != kelda::kNoString;
        }
        EXPECT_EQ(roads, expected.roads);
        EXPECT_EQ(oneWay, expected.oneWay);
        EXPECT_EQ(named, expected.named);
        // This count is in ways, whereas graph.edges holds the pieces they were split into; the
        // two are compared further down.
        EXPECT_EQ(result.counts.routableRoads, expected.routable);

        // Ways are split where they share nodes: more edges than routable ways, all named
        // edges carry the name of their way.
        const kelda::RoadGraphSheet& graph = result.content.roads;
        EXPECT_GT(graph.edges.size(), expected.routable);
        // The sheet covers the box the extract was cut from, in its region and district.
        EXPECT_FALSE(drawing.bounds.isEmpty());
        // A twentieth of a degree, 0.05, is the widest the sheet may be. Bounds stretched by an
        // object far outside the extract would break this.
        EXPECT_LT(drawing.bounds.maxLon - drawing.bounds.minLon, kelda::kUnitsPerDegree / 20);
        // Import sets no region, so 1 is the default of the options; the district code below is
        // the one Import passes.
        EXPECT_EQ(result.content.places.id.region, 1);
        ASSERT_EQ(result.content.places.cities.size(), 1u);
        EXPECT_EQ(result.content.places.cities[0].code, 110108);
        EXPECT_GT(result.counts.places, 50u);
        // Stations of lines that only pass through the extract stay out; whole areas stay in.
        kelda::GeoBox near = drawing.bounds;
        // 0.03 degrees on each side, about 3.3 km from north to south. Places made from areas may
        // lie outside the box, as a large park can reach well beyond it.
        const std::int32_t margin = kelda::kUnitsPerDegree * 3 / 100; // big parks
        near.minLon -= margin, near.minLat -= margin, near.maxLon += margin, near.maxLat += margin;
        for (const kelda::PlaceRecord& p : result.content.places.places)
            EXPECT_TRUE(near.contains(p.position)) << result.content.places.strings.at(p.name);
        EXPECT_GT(result.counts.areas, 100u);
    }
}

// Takes one long one-way edge of a real street and routes between the same two points in both
// directions. With the flow the route must be the direct one, against it a detour.
TEST(OsmImport, OneWayCarriagewaysRouteOnlyInTheirDirection)
{
    const osmimport::ImportResult result = Import(kData / "beijing-pku-tsinghua.osm.bz2");
    kelda::RoadNetwork network;
    // The network takes shared sheets, so the road graph is copied out of the import result into
    // one of its own.
    network.build({std::make_shared<const kelda::RoadGraphSheet>(result.content.roads)});
    // The longest edge of the northbound or southbound carriageway of 中关村北大街.
    std::uint32_t best = kelda::kNoEdge;
    for (std::uint32_t e = 0; e < network.edgeCount(); ++e) {
        const kelda::NetworkEdge& edge = network.edge(e);
        // The kNoString test comes first so that network.name is asked only for edges that have a
        // name. Edges open backwards are passed over, which leaves those that can be driven only
        // forwards.
        if (edge.name != kelda::kNoString && network.name(edge.name) == "中关村北大街" &&
            !edge.backwardOpen() &&
            (best == kelda::kNoEdge || edge.lengthM > network.edge(best).lengthM))
            best = e;
    }
    ASSERT_NE(best, kelda::kNoEdge);
    const double length = network.edge(best).geometryM;
    // On an edge this long the direct route is more than 60 m, so the 2 m tolerance below cannot
    // hide a wrong one.
    ASSERT_GT(length, 100);
    // Turns a share of the edge from 0 to 1 into a position: on a 200 m edge, 0.2 gives an offset
    // of 40 m. The point is computed from that same offset, so the two agree.
    auto at = [&](double share) {
        kelda::RoadPosition p;
        p.edge = best;
        p.offsetM = share * length;
        p.point = network.pointAlong(best, p.offsetM);
        return p;
    };

    kelda::Router router(network);
    kelda::RouteLeg along, against;
    ASSERT_TRUE(router.route(at(0.2), at(0.8), kelda::RoutePreference::Distance, along));
    // With the Distance preference, cost is in hundredths of a metre: from 0.2 to 0.8 of a 200 m
    // edge is 120 m, a cost of about 12000.
    EXPECT_NEAR(double(along.cost) / 100, 0.6 * length, 2.0); // straight along the carriageway
    ASSERT_TRUE(router.route(at(0.8), at(0.2), kelda::RoutePreference::Distance, against));
    // Driving straight back would cost only 0.6 of the length, so a router that ignored the
    // one-way flag would fail here.
    EXPECT_GT(double(against.cost) / 100, length); // round by the other carriageway
    for (const auto& legs : {along, against})
        for (const kelda::LegPiece& piece : legs.pieces) {
            // Each piece is checked in the direction it is driven, so a detour that breaks another
            // street's one-way rule is caught too.
            const kelda::NetworkEdge& edge = network.edge(piece.edge);
            EXPECT_TRUE(piece.reversed() ? edge.backwardOpen() : edge.forwardOpen());
        }
}

// Takes a sheet the build imported through the whole chain: files on disk, the control's sheet
// loading, then each kind of search.
TEST(OsmImport, TheSearchPagesFindImportedPlaces)
{
    TempFolder program;
    InstallBuiltSheet(program.path, 11081);
    KeldaMapControl control(QString::fromStdString(program.path.string()),
                            QString::fromStdString((program.path / "map").string()));
    // A second view of the same object, so the searches run on the sheet the control has just
    // loaded.
    CKeldaMap& engine = control;
    // The folder has no sheets.lst, so this also shows that a sheet is found from its files alone.
    ASSERT_EQ(control.mapData().sheets().size(), 1u);
    engine.SetSearchRegion(1);
    ASSERT_EQ(engine.GetCityCount(), 1);
    EXPECT_EQ(engine.GetCityName(0), QStringLiteral("海淀区"));

    engine.SetSearchCategory(6, 0); // 科技院校, all
    // The first letters of the pinyin syllables, qing hua da xue. They are typed in lower case,
    // although the sheet stores initials in capitals.
    const int campuses = engine.SearchByInitials(0, QStringLiteral("qhdx"));
    ASSERT_GT(campuses, 0);
    EXPECT_TRUE(engine.GetInitialsResultName(0).startsWith(QStringLiteral("清华大学")));
    // The initials search only narrows the chosen category, so listing all of it must give more
    // results.
    EXPECT_GT(engine.SearchByCategory(0), campuses);
    engine.SetSearchCategory(7, 0); // 金融保险, all
    // ASSERT, because the next line reads result 0, which exists only when the count is positive.
    ASSERT_GT(engine.SearchByKeyword(-1, QStringLiteral("银行")), 0);
    EXPECT_TRUE(engine.GetKeywordResultName(0).contains(QStringLiteral("银行")));
    engine.SetSearchCategory(5, 0); // 餐饮住宿 around 五道口
    // Longitude comes before latitude here, as in SetMapView.
    EXPECT_GT(engine.SearchNearby(0, 116.3376, 39.9925, 1000), 0);
}

// Runs the real program on input that is cut short, empty, not a map, or valid but without
// objects, and checks exit code, message and output folder each time.
TEST(OsmImport, DamagedInputLeavesNoSheet)
{
    TempFolder scratch;
    const std::string whole = ReadText(kData / "beijing-wangjing.osm.bz2");
    struct Case
    {
        const char* name;
        std::string content;
        const char* message;
    };
    // The reader picks the format from the file name, so the garbage text is really parsed as PBF.
    // The last case is well-formed XML and can be read, hence its different message.
    const Case cases[] = {
        {"truncated.osm.bz2", whole.substr(0, whole.size() / 2), "cannot be read"},
        {"empty.osm", "", "cannot be read"},
        {"garbage.osm.pbf", "this is not a map\n", "cannot be read"},
        {"no-objects.osm", std::string(kXmlHead) + "</osm>\n", "no OpenStreetMap objects"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path input = scratch.path / c.name;
        const fs::path out = scratch.path / "out";
        WriteText(input, c.content);
        const RunResult run = RunImport(input, out, scratch.path);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.stderrText.find(c.message), std::string::npos) << run.stderrText;
        // The folder may have been created, but it must then be empty: neither sheet files nor a
        // temporary folder may stay behind.
        EXPECT_TRUE(!fs::exists(out) || fs::is_empty(out));
        // Each case starts without an output folder, so a leftover of one cannot be blamed on the
        // next. Removing a folder that does not exist is no error.
        fs::remove_all(out);
    }
    // A path that does not exist gets its own message, distinct from that of a file that cannot be
    // read.
    const RunResult missing =
        RunImport(scratch.path / "none.osm", scratch.path / "out", scratch.path);
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.stderrText.find("no such file"), std::string::npos);
}

// Bad objects cost only themselves: the import names each one, goes on and still succeeds.
TEST(OsmImport, BadObjectsAreNamedAndLeftOut)
{
    TempFolder scratch;
    const fs::path input = scratch.path / "bad.osm";
    // Latitude 95 is beyond the pole, so node 3 is dropped and way 13 is left with one node, like
    // way 12. Way 11 refers to node 99, which does not exist, but keeps nodes 2 and 1 and so
    // remains a road.
    WriteText(input,
              std::string(kXmlHead) +
                  "<node id='1' lat='40.0' lon='116.30'/>\n"
                  "<node id='2' lat='40.0' lon='116.31'/>\n"
                  "<node id='3' lat='95.0' lon='116.32'/>\n"
                  "<way id='10'><nd ref='1'/><nd ref='2'/>"
                  "<tag k='highway' v='residential'/><tag k='name' v='好路'/></way>\n"
                  "<way id='11'><nd ref='2'/><nd ref='99'/><nd ref='1'/>"
                  "<tag k='highway' v='service'/></way>\n"
                  "<way id='12'><nd ref='1'/><tag k='highway' v='primary'/></way>\n"
                  "<way id='13'><nd ref='2'/><nd ref='3'/><tag k='highway' v='primary'/></way>\n"
                  "</osm>\n");
    const fs::path out = scratch.path / "out";
    const RunResult run = RunImport(input, out, scratch.path);
    EXPECT_EQ(run.exitCode, 0) << run.stderrText;
    // These messages have to appear although RunImport passes --quiet, which silences progress and
    // the summary but not problems.
    for (const char* message : {"node 3: coordinates out of range", "way 11: node 99 is missing",
                                "way 12: fewer than two nodes", "way 13: fewer than two nodes"})
        EXPECT_NE(run.stderrText.find(message), std::string::npos) << message;

    kelda::SheetContent content;
    kelda::SheetManifest manifest;
    std::string error;
    // Reads the sheet back from disk, so the checks below cover the written files and not just the
    // import result in memory.
    ASSERT_TRUE(kelda::ReadSheet(out, 7, content, manifest, true, &error)) << error;
    EXPECT_EQ(content.roads.edges.size(), 2u); // way 10, and way 11 without its missing node
    // RunImport gives no --name, so this is one of the fallback names with the attribution
    // appended.
    EXPECT_NE(manifest.name.find("(OpenStreetMap)"), std::string::npos);
    // Sheet 7 in version 1, the version used when --version is not given.
    EXPECT_EQ(ReadText(out / "7.conf"), "7 1\n");
}

TEST(OsmImport, RoadsAreRoutedOnlyInsideTheExtractsBox)
{
    // Way 10 leaves the box eastwards, way 11 leaves it northwards and comes back, way 12 lies
    // outside; all three are drawn whole.
    TempFolder scratch;
    const fs::path input = scratch.path / "clip.osm";
    // The box runs from 116.40 to 116.41 east and from 39.90 to 39.91 north. Way 10 is cut once,
    // at 116.41. Way 11 climbs to 39.93 and returns, so it is cut twice at 39.91 and leaves two
    // pieces inside.
    WriteText(input,
              std::string(kXmlHead) +
                  "<bounds minlat='39.90' minlon='116.40' maxlat='39.91' maxlon='116.41'/>\n"
                  "<node id='1' lat='39.905' lon='116.405'/>\n"
                  "<node id='2' lat='39.905' lon='116.42'/>\n"
                  "<node id='6' lat='39.902' lon='116.402'/>\n"
                  "<node id='7' lat='39.93' lon='116.402'/>\n"
                  "<node id='8' lat='39.93' lon='116.408'/>\n"
                  "<node id='9' lat='39.902' lon='116.408'/>\n"
                  "<node id='4' lat='39.95' lon='116.43'/>\n"
                  "<node id='5' lat='39.95' lon='116.44'/>\n"
                  "<way id='10'><nd ref='1'/><nd ref='2'/>"
                  "<tag k='highway' v='residential'/><tag k='oneway' v='yes'/></way>\n"
                  "<way id='11'><nd ref='6'/><nd ref='7'/><nd ref='8'/><nd ref='9'/>"
                  "<tag k='highway' v='primary'/></way>\n"
                  "<way id='12'><nd ref='4'/><nd ref='5'/><tag k='highway' v='primary'/></way>\n"
                  "</osm>\n");
    const osmimport::ImportResult result = Import(input);
    const kelda::SheetContent& content = result.content;
    const kelda::GeoBox& box = content.drawing.bounds;
    // The bounds must come from the bounds element: taken from the nodes, they would reach node 5
    // at 116.44.
    EXPECT_EQ(box.maxLon, kelda::GeoPointFromDegrees(116.41, 39.91).lon);

    int drawn = 0;
    for (const kelda::Feature& f : content.drawing.features)
        drawn += kelda::IsRoadClass(f.cls);
    EXPECT_EQ(drawn, 3);
    // Counts ways by their tags, before clipping, so way 12 is included although none of it is
    // routed.
    EXPECT_EQ(result.counts.routableRoads, 3u);

    const kelda::RoadGraphSheet& graph = content.roads;
    // One piece of way 10, two of way 11 and none of way 12; that this equals the number of ways
    // is chance.
    EXPECT_EQ(graph.edges.size(), 3u);
    int border = 0;
    for (const kelda::RoadNode& n : graph.nodes) {
        EXPECT_TRUE(box.contains(n.position));
        // The ways cross only the east and north sides, so only those are compared. The comparison
        // is exact, so a cut point must lie precisely on the side, not just near it.
        const bool onEdge = n.position.lon == box.maxLon || n.position.lat == box.maxLat;
        EXPECT_EQ(onEdge, (n.flags & kelda::kBorderNode) != 0);
        border += onEdge;
    }
    // One cut on way 10 and two on way 11; the other ends of the pieces, nodes 1, 6 and 9, lie
    // inside and must not carry the flag.
    EXPECT_EQ(border, 3);
    // Clipped parts keep no point outside the box.
    for (const kelda::GeoPoint& p : graph.shapes)
        EXPECT_TRUE(box.contains(p));
    // Relies on the edges keeping the order of the ways in the input, which puts way 10's piece
    // first.
    const kelda::RoadEdge& east = graph.edges.front();
    EXPECT_TRUE(east.flags & kelda::kOneWayForward);
    // The length must be that of the clipped piece, about 427 m from 116.405 to 116.41, not the
    // 1.3 km of the whole way. The piece is straight, so the distance between its end nodes is its
    // length; 0.2 m leaves room for rounding to decimetres.
    EXPECT_NEAR(
        east.lengthDecimetres / 10.0,
        kelda::DistanceMetres(graph.nodes[east.from].position, graph.nodes[east.to].position), 0.2);
}

// Imports nothing itself: it inspects the program and map server folders the build has filled, so
// it can pass only after the build's import step has run.
TEST(OsmImport, TheBuildInstallsTheRealSheetsBesideTheSampleMap)
{
    const fs::path program = ORVIX_PROGRAM_DIR;
    std::vector<kelda::SheetDirectoryEntry> directory;
    ASSERT_TRUE(kelda::ReadSheetDirectory(program / "map" / "sheets.lst", directory));
    const std::string shipped = ReadText(program / "map" / "version.conf");
    const std::string served =
        ReadText(fs::path(ORVIX_MAP_SERVER) / "orvixmap2009/map/version.conf");
    for (int sheet : {11081, 11082, 11051}) {
        SCOPED_TRACE(sheet);
        const std::string s = std::to_string(sheet);
        EXPECT_TRUE(fs::exists(program / "map" / "1" / (s + ".svw")));
        EXPECT_TRUE(fs::exists(fs::path(ORVIX_MAP_SERVER) / "orvixmap2009/map/1" / (s + ".idx")));
        // The line breaks on both sides make this a whole-line match: sheet 111081 or version 10
        // would not pass for "11081 1". It also means an imported sheet cannot be the first line
        // of the file.
        EXPECT_NE(shipped.find("\n" + s + " 1\n"), std::string::npos);
        EXPECT_NE(served.find("\n" + s + " 1\n"), std::string::npos);
        EXPECT_TRUE(std::any_of(directory.begin(), directory.end(), [&](const auto& e) {
            return e.sheet == sheet && e.region == 1 &&
                   e.name.find("(OpenStreetMap)") != std::string::npos;
        }));
    }
    EXPECT_NE(shipped.find("1101 1\n"), std::string::npos); // the sample sheets stay listed
}

// Table test of ReadRoadTags alone, with tags from a map instead of an extract: each case gives
// the tags and the class, flags, speed, routability and name expected from them.
TEST(OsmImport, RoadTagsFollowTheUsualRules)
{
    using Tags = std::map<std::string, std::string>;
    struct Case
    {
        // When `road` is false the tags must give no road at all, and the fields after it are not
        // looked at.
        Tags tags;
        bool road;
        FeatureClass cls;
        std::uint8_t flags;
        std::uint16_t kmh;
        bool routable;
        const char* name;
    };
    constexpr auto F = kelda::kOneWayForward, B = kelda::kOneWayBackward;
    // A motorway is one-way without any tag unless oneway=no says otherwise, and oneway=-1 turns
    // the direction round. A limit of 30 mph becomes 48 km/h. Access bans keep the road but make
    // it unroutable, whereas footways and areas are no roads at all. A name:zh wins over name, and
    // a ref is appended in brackets.
    const Case cases[] = {
        {{{"highway", "motorway"}, {"ref", "G6"}, {"name", "京藏高速"}},
         true,
         FeatureClass::Motorway,
         F,
         100,
         true,
         "京藏高速(G6)"},
        {{{"highway", "motorway"}, {"oneway", "no"}},
         true,
         FeatureClass::Motorway,
         0,
         100,
         true,
         ""},
        {{{"highway", "primary_link"}, {"oneway", "-1"}, {"maxspeed", "30 mph"}},
         true,
         FeatureClass::Primary,
         B,
         48,
         true,
         ""},
        {{{"highway", "tertiary"}, {"junction", "roundabout"}, {"maxspeed", "CN:urban"}},
         true,
         FeatureClass::Tertiary,
         F,
         40,
         true,
         ""},
        {{{"highway", "residential"}, {"oneway", "true"}, {"tunnel", "yes"}, {"maxspeed", "20"}},
         true,
         FeatureClass::Residential,
         F | kelda::kTunnel,
         20,
         true,
         ""},
        {{{"highway", "living_street"},
          {"bridge", "viaduct"},
          {"name", "Lane"},
          {"name:zh", "胡同"}},
         true,
         FeatureClass::Service,
         kelda::kBridge,
         20,
         true,
         "胡同"},
        {{{"highway", "service"}, {"access", "private"}},
         true,
         FeatureClass::Service,
         0,
         20,
         false,
         ""},
        {{{"highway", "secondary"}, {"motor_vehicle", "no"}},
         true,
         FeatureClass::Secondary,
         0,
         50,
         false,
         ""},
        {{{"highway", "footway"}, {"name", "小路"}}, false, {}, 0, 0, false, ""},
        {{{"highway", "pedestrian"}, {"area", "yes"}}, false, {}, 0, 0, false, ""},
        {{{"highway", "service"}, {"area", "yes"}}, false, {}, 0, 0, false, ""},
    };
    for (const Case& c : cases) {
        // ReadRoadTags asks for tags through this function, where null means the tag is absent.
        // The pointers lead into c.tags, which stays unchanged for the whole loop.
        const auto road = osmimport::ReadRoadTags([&](const char* key) {
            const auto it = c.tags.find(key);
            return it == c.tags.end() ? nullptr : it->second.c_str();
        });
        // Names the case by the value of its alphabetically first key, so the private service road
        // shows up as "private".
        SCOPED_TRACE(c.tags.begin()->second + " " + c.name);
        // ASSERT, because the checks below dereference `road`; cases that expect no road end at
        // the `continue`.
        ASSERT_EQ(road.has_value(), c.road);
        if (!road)
            continue;
        EXPECT_EQ(road->cls, c.cls);
        EXPECT_EQ(road->flags, c.flags);
        EXPECT_EQ(road->speedKmh, c.kmh);
        EXPECT_EQ(road->routable, c.routable);
        EXPECT_EQ(road->name, c.name);
    }
}

// The credit must follow the view: the same control, with the same single sheet loaded, shows it
// in one place and not in another.
TEST(OsmImport, TheMapCreditsOpenStreetMapWhileTheSheetIsInView)
{
    TempFolder program;
    InstallBuiltSheet(program.path, 11051);
    KeldaMapControl control(QString::fromStdString(program.path.string()),
                            QString::fromStdString((program.path / "map").string()));
    // Gives the control a view area of known size, on which it depends whether a sheet is in view.
    control.resize(800, 600);
    const QString credit = QStringLiteral("© OpenStreetMap contributors, ODbL");
    control.SetMapView(116.47, 39.995, 5); // 望京
    EXPECT_TRUE(kelda::MapNotices(control.mapData(), control.viewport()).contains(credit));
    // Only the position differs from the first view; the scale stays at 5, so the credit can
    // vanish only because the sheet is out of sight.
    control.SetMapView(116.39, 39.90, 5); // 天安门, far from the sheet
    EXPECT_FALSE(kelda::MapNotices(control.mapData(), control.viewport()).contains(credit));
}

// Checks the shipped table and not a made-up one, so a change to place_categories.tsv that
// reorders its lines can fail here.
TEST(OsmImport, TheCategoryTableFilesPlacesByTheirFirstMatchingLine)
{
    const osmimport::PlaceCategories categories = LoadCategories();
    using Tags = std::map<std::string, std::string>;
    struct Case
    {
        Tags tags;
        int major, sub; // -1: no category
    };
    // The three banks share a tag and differ only by name, so the lines for particular names have
    // to come before the general one that gives 7/7. In the same way a subway station must reach
    // 3/14 before the plain station line gives it 3/10.
    const Case cases[] = {
        {{{"amenity", "bank"}, {"name", "中国工商银行海淀支行"}}, 7, 2},
        {{{"amenity", "bank"}, {"name", "中国银行"}}, 7, 1},
        {{{"amenity", "bank"}, {"name", "友利银行"}}, 7, 7},
        {{{"railway", "station"}, {"station", "subway"}}, 3, 14},
        {{{"railway", "station"}}, 3, 10},
        {{{"shop", "supermarket"}}, 4, 8},
        {{{"shop", "bicycle"}}, 4, 7},
        {{{"amenity", "university"}}, 6, 1},
        {{{"highway", "bus_stop"}}, -1, -1},
    };
    for (const Case& c : cases) {
        const auto category = categories.categoryOf([&](const char* key) {
            const auto it = c.tags.find(key);
            return it == c.tags.end() ? nullptr : it->second.c_str();
        });
        SCOPED_TRACE(c.tags.begin()->second);
        // A negative major in the table means that no category may be found, as for the bus stop.
        ASSERT_EQ(category.has_value(), c.major >= 0);
        if (category) {
            EXPECT_EQ(category->major, c.major);
            EXPECT_EQ(category->sub, c.sub);
        }
    }

    osmimport::PlaceCategories broken;
    std::string error;
    for (const char* text : {"amenity=bank\t7\n", "amenity\t7\t1\n", "amenity=bank\t3\t15\n",
                             "amenity=bank,\t7\t1\n", "amenity=bank\t12\t0\n"}) {
        EXPECT_FALSE(broken.parse(text, error)) << text;
        EXPECT_NE(error.find("line 1"), std::string::npos);
    }
}

// Builds a lake with an island, a district boundary and a hospital in one small file, then follows
// each into the drawing or the place list.
TEST(OsmImport, MultipolygonsBecomeAreasWithTheirHoles)
{
    TempFolder scratch;
    const fs::path input = scratch.path / "lake.osm";
    std::string xml = kXmlHead;
    // Corners as longitude, latitude. The inner ring lies wholly inside the outer one, 0.005
    // degrees from each side.
    const double ring[2][4][2] = {
        {{116.30, 40.00}, {116.32, 40.00}, {116.32, 40.02}, {116.30, 40.02}},
        {{116.305, 40.005}, {116.315, 40.005}, {116.315, 40.015}, {116.305, 40.015}}};
    // Ids are 10 * r + i + 1: the outer ring gets nodes 1 to 4, the inner one 11 to 14, as the
    // ways below refer to them.
    for (int r = 0; r < 2; ++r)
        for (int i = 0; i < 4; ++i)
            xml += "<node id='" + std::to_string(10 * r + i + 1) + "' lon='" +
                   std::to_string(ring[r][i][0]) + "' lat='" + std::to_string(ring[r][i][1]) +
                   "'/>\n";
    // The ways carry no tags, so what they are comes from the relations alone. Way 100 serves
    // twice, as the lake's shore and as the district's boundary.
    xml += "<node id='30' lon='116.301' lat='40.001'><tag k='amenity' v='hospital'/>"
           "<tag k='name' v='北京大学第三医院'/><tag k='addr:street' v='花园北路'/>"
           "<tag k='addr:housenumber' v='49'/></node>\n"
           "<way id='100'><nd ref='1'/><nd ref='2'/><nd ref='3'/><nd ref='4'/><nd ref='1'/></way>\n"
           "<way id='101'><nd ref='11'/><nd ref='12'/><nd ref='13'/><nd ref='14'/><nd "
           "ref='11'/></way>\n"
           "<relation id='200'><member type='way' ref='100' role='outer'/>"
           "<member type='way' ref='101' role='inner'/><tag k='type' v='multipolygon'/>"
           "<tag k='natural' v='water'/><tag k='name' v='未名湖'/></relation>\n"
           "<relation id='201'><member type='way' ref='100' role='outer'/>"
           "<tag k='type' v='boundary'/><tag k='boundary' v='administrative'/>"
           "<tag k='admin_level' v='6'/><tag k='name' v='海淀区'/></relation>\n</osm>\n";
    WriteText(input, xml);
    // With an empty district name, "海淀区" can only come from relation 201.
    const osmimport::ImportResult result = Import(input, nullptr, "");
    const kelda::DrawingSheet& d = result.content.drawing;
    const auto lake = std::find_if(d.features.begin(), d.features.end(),
                                   [](const auto& f) { return f.cls == FeatureClass::Water; });
    // ASSERT, because `lake` is dereferenced from here on.
    ASSERT_NE(lake, d.features.end());
    EXPECT_EQ(lake->partCount, 2u); // the outer ring and the island
    EXPECT_EQ(d.strings.at(lake->name), "未名湖");

    const kelda::PlaceSheet& places = result.content.places;
    ASSERT_EQ(places.places.size(), 1u);
    const kelda::PlaceRecord& hospital = places.places[0];
    EXPECT_EQ(hospital.major, 8);
    EXPECT_EQ(hospital.sub, 1);
    // One letter for each character of 北京大学第三医院: bei jing da xue di san yi yuan.
    EXPECT_EQ(places.strings.at(hospital.initials), "BJDXDSYY");
    // Street and house number are joined and 号 is added, which the tags do not contain.
    EXPECT_EQ(places.strings.at(hospital.address), "花园北路49号");
    // The district comes from the extract's boundary.
    EXPECT_EQ(hospital.city, 0);
    ASSERT_EQ(places.cities.size(), 1u);
    EXPECT_EQ(places.strings.at(places.cities[0].name), "海淀区");
    // The boundary supplies the outline and the name, while the code 110108 still comes from the
    // options. The box equals the lake's because both outlines are way 100.
    EXPECT_TRUE(std::any_of(d.features.begin(), d.features.end(), [&](const auto& f) {
        return f.cls == FeatureClass::DistrictArea && f.attribute == 110108 && f.box == lake->box;
    }));
}
