// Checks the sample map the build made: the program folder's sheets and catalogue, the map
// server's folder and the drive log.

#include "sheet/GeoMath.h"
#include "sheet/SheetDirectory.h"
#include "sheet/SheetFiles.h"
#include "sheetsync/SheetSync.h"
#ifdef ORVIX_SAMPLEMAP_HAVE_ENGINE
#include "keldamap/core/MapData.h"
#include "keldamap/core/RegionIndex.h"
#endif

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <numeric>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Reads the built map back through the sheet readers, the sheet store and, where it is compiled
// in, the map engine, and compares the results with fixed expectations. Sheet contents come from
// the server folder through ReadServerSheet, which first needs the region number that
// ServerRegions takes from the program folder's directory. Imported sheets are filtered out where
// sheets or versions are counted for the sample map alone. Tests that write use a temporary folder
// named after the process id, so parallel runs don't collide.
const fs::path kProgram = ORVIX_SAMPLEMAP_PROGRAM;
const fs::path kServerMap = fs::path(ORVIX_SAMPLEMAP_SERVER) / "orvixmap2009" / "map";

// Copies the file unchanged, line ends included. A file that can't be opened gives an empty string
// and no error, so a caller notices it only through a failed comparison or count.
std::string ReadText(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The build also installs sheets imported from OpenStreetMap beside the sample sheets; they
// are listed with "(OpenStreetMap)" in their names and are not the sample map's.
bool IsImportedSheet(int sheet)
{
    // The directory is read once, on the first call, and the set is kept for the rest of the
    // process. If it can't be read the set stays empty and every sheet counts as a sample sheet.
    static const std::set<int> imported = [] {
        std::set<int> out;
        std::vector<kelda::SheetDirectoryEntry> dir;
        if (kelda::ReadSheetDirectory(kProgram / "map" / kelda::kSheetDirectoryFileName, dir))
            for (const auto& e : dir)
                if (e.name.find("(OpenStreetMap)") != std::string::npos)
                    out.insert(e.sheet);
        return out;
    }();
    return imported.count(sheet) > 0;
}

// A catalogue or sheet directory without the lines of imported sheets.
std::string WithoutImportedSheets(const std::string& text)
{
    // The sheet number must open the line, since atoi reads only leading digits; a line without
    // any gives 0 and stays unless a sheet 0 is imported. Each kept line gets a newline, even a
    // last one that had none.
    std::istringstream in(text);
    std::string out, line;
    while (std::getline(in, line))
        if (!IsImportedSheet(std::atoi(line.c_str())))
            out += line + "\n";
    return out;
}

// sheet -> version of the sample sheets, from a version file.
std::map<int, int> ReadVersions(const fs::path& p)
{
    // Reading stops at the first pair that isn't two whole numbers, and of two lines for one sheet
    // the first is kept.
    std::map<int, int> out;
    std::istringstream in(ReadText(p));
    int sheet, version;
    while (in >> sheet >> version)
        if (!IsImportedSheet(sheet))
            out.emplace(sheet, version);
    return out;
}

// Maps each sheet to its region, which names the server subfolder that holds the sheet. The map
// includes imported sheets and is empty when the directory can't be read; the at() calls of its
// users then throw, which fails the test.
std::map<int, int> ServerRegions()
{
    std::vector<kelda::SheetDirectoryEntry> dir;
    std::map<int, int> out;
    if (kelda::ReadSheetDirectory(kProgram / "map" / kelda::kSheetDirectoryFileName, dir))
        for (const auto& e : dir)
            out[e.sheet] = e.region;
    return out;
}

// A sheet that can't be read marks the running test as failed but doesn't stop it, so the caller
// goes on with whatever content was filled in. A sheet missing from the directory throws at the
// region lookup instead.
kelda::SheetContent ReadServerSheet(int sheet)
{
    kelda::SheetContent content;
    kelda::SheetManifest manifest;
    std::string error;
    const int region = ServerRegions().at(sheet);
    EXPECT_TRUE(kelda::ReadSheet(kServerMap / std::to_string(region), sheet, content, manifest,
                                 true, &error))
        << error;
    return content;
}

// Paths are relative to the root, so the same names can be looked up below another folder. Sorting
// gives a fixed order, as the iterator promises none, and a missing root throws.
std::vector<fs::path> FilesBelow(const fs::path& root)
{
    std::vector<fs::path> out;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file())
            out.push_back(fs::relative(e.path(), root));
    std::sort(out.begin(), out.end());
    return out;
}

// The connectivity and place tests run over these sheets; the overview, sheet 1000, is left to the
// region and sea tests.
constexpr int kDetailedSheets[] = {1101, 1201, 3101, 4401};

// The attribute of the area of class `cls` that holds `p` (even-odd over its rings), -1 for none.
int AreaAt(const kelda::DrawingSheet& sheet, kelda::FeatureClass cls, double lon, double lat)
{
    const kelda::GeoPoint p = kelda::GeoPointFromDegrees(lon, lat);
    for (const auto& f : sheet.features) {
        if (f.cls != cls || !f.box.contains(p))
            continue;
        // Each ring with an odd number of crossings flips the result. A point inside an outer ring
        // and inside a hole flips twice and ends outside. The first area that holds the point
        // wins, so later overlapping ones aren't looked at.
        bool inside = false;
        for (std::uint32_t k = f.firstPart; k < f.firstPart + f.partCount; ++k) {
            const auto& part = sheet.parts[k];
            inside ^=
                kelda::OddRingCrossings(sheet.points.data() + part.firstPoint, part.pointCount, p);
        }
        if (inside)
            return f.attribute;
    }
    return -1;
}

} // namespace

// Runs the builder a second time into an empty folder and compares the two results file by file,
// so output that depends on the time, on paths or on an unstable order would show up here.
TEST(SampleMap, BuilderWritesTheSameBytesAgain)
{
    const fs::path out =
        fs::temp_directory_path() / ("samplemap-again-" + std::to_string(::getpid()));
    fs::remove_all(out);
    const std::string command = std::string("\"") + ORVIX_SAMPLEMAP_BUILDER +
                                "\" --quiet --data \"" + ORVIX_SAMPLEMAP_DATA + "\" --program \"" +
                                (out / "program").string() + "\" --server \"" +
                                (out / "server").string() + "\"";
    // Stops here on failure, since there would be nothing to compare; the folder is then left in
    // place.
    ASSERT_EQ(std::system(command.c_str()), 0);
    for (const auto& [made, again] :
         {std::pair{kProgram / "map", out / "program" / "map"},
          std::pair{kProgram / "nmea", out / "program" / "nmea"},
          std::pair{kServerMap, out / "server" / "orvixmap2009" / "map"}}) {
        // The new run's files lead the comparison, so extra files of imported sheets in the
        // program folder do no harm, while a file missing there reads as empty text and differs.
        const auto files = FilesBelow(again);
        ASSERT_FALSE(files.empty());
        for (const fs::path& f : files) {
            const std::string text = ReadText(made / f);
            // Only catalogues carry lines of imported sheets. The filter is applied to the
            // installed side alone, because the second run writes just the sample sheets.
            const bool catalogue = f.extension() == ".lst" || f.extension() == ".conf";
            EXPECT_EQ(catalogue ? WithoutImportedSheets(text) : text, ReadText(again / f)) << f;
        }
    }
    fs::remove_all(out);
}

TEST(SampleMap, DamagedPlaceRulesStopTheBuilderBeforeItWrites)
{
    const fs::path dir =
        fs::temp_directory_path() / ("samplemap-rules-" + std::to_string(::getpid()));
    // A valid row of eleven columns. Each case below breaks one thing in it: the first has ten
    // columns, and the fourth has 300 where a byte ends at 255.
    const std::string good = "0\t2\tcentre\t0\t0\t3\t55\t{c}市政协\t\t\t0";
    const struct
    {
        const char* what;
        std::string row;
    } cases[] = {
        {"a column short", "0\t2\tcentre\t0\t0\t3\t55\t{c}市政协\t\t"},
        {"an unknown site", "0\t2\tdowntown\t0\t0\t3\t55\t{c}市政协\t\t\t0"},
        {"a density that is no number", "0\t2\tcentre\tmany\t0\t3\t55\t{c}市政协\t\t\t0"},
        {"a category beyond a byte", "300\t2\tcentre\t0\t0\t3\t55\t{c}市政协\t\t\t0"},
        {"a capital flag of 2", "0\t2\tcentre\t0\t0\t3\t55\t{c}市政协\t\t\t2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir);
        fs::create_directories(dir);
        fs::copy(ORVIX_SAMPLEMAP_DATA, dir / "data", fs::copy_options::recursive);
        // The stream is a temporary that closes at the end of the statement, so the rows are on
        // disk before the builder starts. The valid row comes first as rule 1, which is why the
        // message must name rule 2; the # line isn't counted.
        std::ofstream(dir / "data" / "place_rules.tsv", std::ios::trunc) << "# damaged\n"
                                                                         << good << "\n"
                                                                         << c.row << "\n";
        const std::string command =
            std::string("\"") + ORVIX_SAMPLEMAP_BUILDER + "\" --data \"" + (dir / "data").string() +
            "\" --program \"" + (dir / "program").string() + "\" --server \"" +
            (dir / "server").string() + "\" 2>\"" + (dir / "stderr").string() + "\"";
        const int status = std::system(command.c_str());
        // A builder killed by a signal has no exit status to compare, so a crash stops the test
        // here and isn't taken for a refusal.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1);
        EXPECT_NE(ReadText(dir / "stderr").find("place_rules.tsv: malformed rule 2"),
                  std::string::npos)
            << ReadText(dir / "stderr");
        // The rules have to be checked before the first output folder is made, or a failed build
        // would leave half a map behind.
        EXPECT_FALSE(fs::exists(dir / "program"));
    }
    fs::remove_all(dir);
}

TEST(SampleMap, InstalledSheetsPassTheStoreChecks)
{
    CKD_SheetSync store;
    // The store takes the program folder itself, whereas MapData::loadInstalled takes the map
    // folder inside it.
    ASSERT_TRUE(store.SetMapSheetDirectory(kProgram.string()));
    const auto installed = store.GetInstalledMapSheets();
    std::vector<int> numbers;
    for (const auto& s : installed) {
        if (IsImportedSheet(s.sheet))
            continue;
        numbers.push_back(s.sheet);
        // The order of the four files is fixed: svw, tod, tot, idx.
        const fs::path paths[4] = {s.svwPath, s.todPath, s.totPath, s.idxPath};
        kelda::SheetManifest manifest;
        std::string error;
        EXPECT_TRUE(kelda::VerifySheetFiles(paths, manifest, &error)) << s.sheet << ": " << error;
        long region = 0, version = 0, bytes = 0, folder = 0;
        std::string name, versionText;
        // Stops the test on failure, because the checks below would otherwise compare the zeros
        // and empty strings set above.
        ASSERT_TRUE(store.GetMapSheetBasedDistrict(s.sheet, region, version, bytes, folder, name,
                                                   versionText));
        EXPECT_EQ(folder, region);
        EXPECT_EQ(versionText, "1");
        EXPECT_NE(name.find("示例地图"), std::string::npos) << name;
    }
    // The vector comparison also checks the order, so the store has to list the installed sheets
    // by rising number.
    EXPECT_EQ(numbers, (std::vector<int>{1000, 1101})); // the overview and Beijing

    // The shipped catalogue lists every sheet of the directory, each known to the store.
    const auto shipped = ReadVersions(kProgram / "map" / "version.conf");
    // The catalogue names five sample sheets though two are installed, so the loop also asks the
    // store about sheets that it knows but doesn't have.
    EXPECT_EQ(shipped.size(), 5u);
    for (const auto& [sheet, version] : shipped) {
        long region = 0;
        std::string name;
        EXPECT_TRUE(store.GetMapSheetInformationBasedDistrict(sheet, region, name)) << sheet;
        EXPECT_EQ(version, 1);
    }
}

// Imports each server sheet into an empty program folder and checks that the store then reports
// the version and region the server side lists.
TEST(SampleMap, ServerSheetsImportAndBeijingIsNewer)
{
    const auto versions = ReadVersions(kServerMap / "version.conf");
    ASSERT_EQ(versions.size(), 5u);
    EXPECT_GT(versions.at(1101), 1); // an update to try: newer than the installed Beijing
    EXPECT_EQ(versions.at(1000), 1);

    const fs::path program =
        fs::temp_directory_path() / ("samplemap-import-" + std::to_string(::getpid()));
    fs::remove_all(program);
    // Begins with an empty map folder, so a version reported later can only come from the import.
    fs::create_directories(program / "map");
    CKD_SheetSync store;
    ASSERT_TRUE(store.SetMapSheetDirectory(program.string()));
    const auto regions = ServerRegions();
    for (const auto& [sheet, version] : versions) {
        const fs::path svw =
            kServerMap / std::to_string(regions.at(sheet)) / (std::to_string(sheet) + ".svw");
        EXPECT_TRUE(store.ImportMapData(svw.string())) << sheet << ": " << store.GetLastError();
        long region = 0, installed = 0, bytes = 0, folder = 0;
        std::string name, versionText;
        ASSERT_TRUE(store.GetMapSheetBasedDistrict(sheet, region, installed, bytes, folder, name,
                                                   versionText));
        EXPECT_EQ(installed, version);
        EXPECT_EQ(region, regions.at(sheet));
    }
    fs::remove_all(program);
}

TEST(SampleMap, DetailedRoadNetworksAreConnected)
{
    for (int sheet : kDetailedSheets) {
        const kelda::RoadGraphSheet roads = ReadServerSheet(sheet).roads;
        const std::size_t n = roads.nodes.size();
        ASSERT_GT(n, 500u) << sheet;

        // Ignoring one-way rules: one connected part, besides pieces of national roads that
        // leave the sheet at both ends and join it through the neighbouring sheets.
        std::vector<std::size_t> parent(n);
        // Each node starts as its own root; a node whose parent is itself stands for its part.
        std::iota(parent.begin(), parent.end(), std::size_t(0));
        auto find = [&](std::size_t x) {
            // Each step points x at its grandparent and moves there, which shortens later
            // searches. In a chain 3, 2, 1, 0 with root 0, find(3) goes to 1 and then to 0.
            while (parent[x] != x)
                x = parent[x] = parent[parent[x]];
            return x;
        };
        for (const auto& e : roads.edges)
            parent[find(e.from)] = find(e.to);
        std::map<std::size_t, std::size_t> partSize;
        std::set<std::size_t> partsAtBorder;
        for (std::size_t i = 0; i < n; ++i) {
            ++partSize[find(i)];
            if (roads.nodes[i].flags & kelda::kBorderNode)
                partsAtBorder.insert(find(i));
        }
        // The part with the most nodes is the main network. The assertion on n above makes sure
        // that partSize isn't empty.
        const std::size_t main =
            std::max_element(partSize.begin(), partSize.end(), [](const auto& a, const auto& b) {
                return a.second < b.second;
            })->first;
        for (const auto& [part, size] : partSize)
            EXPECT_TRUE(part == main || partsAtBorder.count(part))
                << "sheet " << sheet << ": a cut-off part of " << size << " nodes";

        // Obeying them: every node reachable from a central node is able to return, apart from
        // nodes that a one-way street only enters or only leaves.
        std::vector<std::vector<std::uint32_t>> out(n), in(n);
        for (const auto& e : roads.edges) {
            // An edge without flags can be driven both ways. Each flag closes the opposite
            // direction, so a forward one-way street adds only from-to. The lists in and out must
            // be filled together, as in is the reversed graph used for the way back.
            if (!(e.flags & kelda::kOneWayBackward)) {
                out[e.from].push_back(e.to);
                in[e.to].push_back(e.from);
            }
            if (!(e.flags & kelda::kOneWayForward)) {
                out[e.to].push_back(e.from);
                in[e.from].push_back(e.to);
            }
        }
        // Searches with its own stack, so a long road can't exhaust the call stack. Nodes are
        // marked when pushed and therefore pushed at most once.
        auto reach = [&](const std::vector<std::vector<std::uint32_t>>& adj, std::size_t start) {
            std::vector<char> seen(n, 0);
            std::vector<std::size_t> stack{start};
            seen[start] = 1;
            while (!stack.empty()) {
                const std::size_t x = stack.back();
                stack.pop_back();
                for (std::uint32_t y : adj[x])
                    if (!seen[y]) {
                        seen[y] = 1;
                        stack.push_back(y);
                    }
            }
            return seen;
        };
        // The node with the most ways out is likely to lie in the dense middle. Were it outside
        // the main part, the main part's nodes would count as stranded and the test would fail.
        const std::size_t start = std::size_t(
            std::max_element(out.begin(), out.end(),
                             [](const auto& a, const auto& b) { return a.size() < b.size(); }) -
            out.begin());
        // Following the reversed edges finds the nodes that can get to the start, so a node in
        // both sets can be reached from it and can return.
        const auto forward = reach(out, start), backward = reach(in, start);
        std::size_t stranded = 0;
        for (std::size_t i = 0; i < n; ++i)
            if (find(i) == main && !(forward[i] && backward[i])) {
                ++stranded;
                // A stranded node is accepted only when it has no way out or no way in; one with
                // both is caught in a one-way trap.
                EXPECT_TRUE(out[i].empty() || in[i].empty())
                    << "sheet " << sheet << " node " << i << " is cut off by one-way streets";
            }
        // Whole-number division: with 10000 nodes the limit is 50, so at most 49 may be stranded.
        EXPECT_LT(stranded, n / 200) << sheet;
    }
}

TEST(SampleMap, EveryPlaceCategoryHasPlaces)
{
    // Entries of each major category of the place-category tree, 全部 included; the subcategories
    // of 特殊地物 all carry code 0 and 其他服务 has none but 全部.
    constexpr int kEntries[12] = {15, 11, 7, 15, 9, 8, 7, 15, 5, 5, 4, 1};
    const kelda::PlaceSheet beijing = ReadServerSheet(1101).places;
    EXPECT_GE(beijing.places.size(), 5000u);
    std::map<std::pair<int, int>, int> count;
    for (const auto& p : beijing.places)
        if (p.kind == kelda::PlaceKind::PointOfInterest)
            ++count[{p.major, p.sub}];
    for (int major = 0; major < 12; ++major) {
        if (major >= 10) {
            EXPECT_GT((count[{major, 0}]), 0) << major;
            continue;
        }
        // Entry 0 is 全部, so counting starts at 1: major 0 with its 15 entries is checked for subs
        // 1 to 14. Looking up an absent pair in count gives 0, which fails the check.
        for (int sub = 1; sub < kEntries[major]; ++sub)
            EXPECT_GT((count[{major, sub}]), 0) << major << "/" << sub;
    }

    // One-key navigation finds hospitals, fuel, parking, expressway entrances and supermarkets
    // in every detailed city; every place has its initials, address and city.
    for (int sheet : kDetailedSheets) {
        const kelda::PlaceSheet places = ReadServerSheet(sheet).places;
        std::map<std::pair<int, int>, int> c;
        for (const auto& p : places.places) {
            ++c[{p.major, p.sub}];
            if (p.kind != kelda::PlaceKind::PointOfInterest)
                continue;
            EXPECT_NE(p.initials, kelda::kNoString);
            EXPECT_NE(p.address, kelda::kNoString);
            // The city is an index into the sheet's own city table, so it has to stay below the
            // table's size.
            EXPECT_LT(p.city, places.cities.size());
        }
        // Each pair is major, then sub, numbered as in kEntries; 4/8 is the last entry of its
        // major, which has 9.
        for (auto key :
             {std::pair{8, 1}, std::pair{3, 2}, std::pair{3, 1}, std::pair{3, 13}, std::pair{4, 8}})
            EXPECT_GT(c[key], 0) << sheet << ": " << key.first << "/" << key.second;
    }
}

TEST(SampleMap, RegionLookupFindsEachCapital)
{
    const std::string json = ReadText(fs::path(ORVIX_SAMPLEMAP_DATA) / "regions.json");
    // Text that can't be parsed gives an empty array, so the loop would check nothing; the count
    // of 32 at the end catches that.
    const QJsonArray regions =
        QJsonDocument::fromJson(QByteArray(json.data(), int(json.size()))).array();
#ifdef ORVIX_SAMPLEMAP_HAVE_ENGINE
    kelda::MapData data;
    ASSERT_GE(data.loadInstalled((kProgram / "map").string()), 2);
    kelda::RegionIndex index;
    index.build(data);
#endif
    const kelda::DrawingSheet overview = ReadServerSheet(1000).drawing;
    int number = 0;
    for (const auto& value : regions) {
        const QJsonObject r = value.toObject();
        // This entry is skipped before the counter rises, so it takes no number and the entries
        // after it close the gap.
        if (r.value("code").toInt() == 3241)
            continue;
        // Region numbers start at 1 and follow the order of regions.json. Reordering that file
        // without rebuilding the map would break the matches below.
        ++number;
        const QJsonArray capital = r.value("capital_wgs84_geonames").toArray();
        const double lon = capital.at(0).toDouble(), lat = capital.at(1).toDouble();
#ifdef ORVIX_SAMPLEMAP_HAVE_ENGINE
        EXPECT_EQ(index.findRegionAt(lon, lat, 0), number)
            << r.value("label").toString().toStdString();
#endif
        // The overview's region areas hold the capital; no neighbouring land reaches it.
        EXPECT_EQ(AreaAt(overview, kelda::FeatureClass::RegionArea, lon, lat), number)
            << r.value("label").toString().toStdString();
        EXPECT_EQ(AreaAt(overview, kelda::FeatureClass::ForeignLand, lon, lat), -1)
            << r.value("label").toString().toStdString();
    }
    EXPECT_EQ(number, 32);
}

TEST(SampleMap, SeaIsOpenAndNeighboursAreLandOfTheirOwn)
{
    using FC = kelda::FeatureClass;
    const kelda::DrawingSheet overview = ReadServerSheet(1000).drawing;
    // Each case is looked up in both land classes. Sea must be in neither, a neighbour only in
    // ForeignLand and a coastal city only in Land.
    enum Under
    {
        Sea,
        Neighbour,
        OwnLand // coastal cities: on the regions' land, no neighbouring land over their coast
    };
    const struct
    {
        const char* name;
        double lon, lat;
        Under under;
    } cases[] = {
        {"东海", 125.0, 28.0, Sea},
        {"黄海", 123.0, 35.5, Sea},
        {"南海", 114.0, 14.0, Sea},
        {"渤海", 120.0, 38.8, Sea},
        {"乌兰巴托", 106.9, 47.9, Neighbour},
        {"河内", 105.85, 21.03, Neighbour},
        {"首尔", 126.98, 37.57, Neighbour},
        {"新德里", 77.2, 28.6, Neighbour},
        {"阿拉木图", 76.9, 43.25, Neighbour},
        {"大连", 121.61, 38.91, OwnLand},
        {"青岛", 120.38, 36.07, OwnLand},
        {"宁波", 121.55, 29.87, OwnLand},
        {"北海", 109.12, 21.48, OwnLand},
        {"阿克托别", 57.2, 50.3, Neighbour},
        {"新西伯利亚", 82.9, 55.0, Neighbour},
        {"孟买", 72.88, 19.08, Neighbour},
        {"孟加拉湾", 88.0, 15.0, Sea},
        {"菲律宾海", 132.0, 18.0, Sea},
    };
    for (const auto& c : cases) {
        // These areas carry attribute 0, unlike region areas, which carry the region's number; -1
        // means that no area holds the point.
        EXPECT_EQ(AreaAt(overview, FC::Land, c.lon, c.lat), c.under == OwnLand ? 0 : -1) << c.name;
        EXPECT_EQ(AreaAt(overview, FC::ForeignLand, c.lon, c.lat), c.under == Neighbour ? 0 : -1)
            << c.name;
    }
#ifdef ORVIX_SAMPLEMAP_HAVE_ENGINE
    // The map's extent, which the first view fits, is the regions' and not their neighbours'.
    kelda::MapData data;
    ASSERT_EQ(data.loadInstalled((kProgram / "map").string()),
              5); // the sample sheets and the three imported ones
    const kelda::GeoBox extent = data.bounds();
    // The box reaches from 73 to 136 degrees east and 15 to 54 north. The neighbouring land
    // checked above at 57.2 east lies outside it, so an extent that took in such land would fail.
    const kelda::GeoPoint sw = kelda::GeoPointFromDegrees(73.0, 15.0);
    const kelda::GeoPoint ne = kelda::GeoPointFromDegrees(136.0, 54.0);
    EXPECT_GT(extent.minLon, sw.lon);
    EXPECT_GT(extent.minLat, sw.lat);
    EXPECT_LT(extent.maxLon, ne.lon);
    EXPECT_LT(extent.maxLat, ne.lat);
#endif
}

TEST(SampleMap, DriveLogIsTwentyMinutesOfValidSentencesAlongTheStreets)
{
    std::istringstream log(ReadText(kProgram / "nmea" / "beijing-drive.nmea"));
    const kelda::RoadGraphSheet roads = ReadServerSheet(1101).roads;
    std::map<std::string, int> kinds;
    std::vector<std::pair<double, double>> fixes;
    std::string line, lastTime;
    int seconds = 0;
    while (std::getline(log, line)) {
        // getline removes only the LF, so the CR must still be there and is cut off before the
        // checksum star is looked for.
        ASSERT_TRUE(!line.empty() && line.back() == '\r') << "lines end in CR LF";
        line.pop_back();
        ASSERT_GE(line.size(), 10u);
        ASSERT_EQ(line[0], '$');
        const std::size_t star = line.rfind('*');
        // Exactly two checksum digits follow the star. A line without a star fails here too, as
        // rfind then returns npos.
        ASSERT_EQ(star, line.size() - 3) << line;
        // The NMEA checksum is the XOR of the characters between $ and *, both left out. For the
        // letters A and B, 0x41 and 0x42 give 03.
        unsigned sum = 0;
        for (std::size_t i = 1; i < star; ++i)
            sum ^= static_cast<unsigned char>(line[i]);
        ASSERT_EQ(std::stoul(line.substr(star + 1), nullptr, 16), sum) << line;
        const std::string kind = line.substr(1, 5);
        ++kinds[kind];
        if (kind != "GPRMC")
            continue;
        std::vector<std::string> f;
        // The star and checksum are cut off first, so they don't cling to the last field. Field 0
        // is the sentence name, 1 the time, 2 the status (A for a valid fix), 3 the latitude and 5
        // the longitude.
        std::stringstream fields(line.substr(0, star));
        for (std::string x; std::getline(fields, x, ',');)
            f.push_back(x);
        ASSERT_EQ(f[2], "A") << line;
        // Turns hhmmss into seconds of the day: 083015 becomes 28800 + 1800 + 15 = 30615. A drive
        // across midnight would drop to 0 and fail the check below.
        const int t = std::stoi(f[1].substr(0, 2)) * 3600 + std::stoi(f[1].substr(2, 2)) * 60 +
                      std::stoi(f[1].substr(4, 2));
        if (!lastTime.empty()) {
            EXPECT_EQ(t, seconds + 1) << "one fix a second";
        }
        seconds = t;
        lastTime = f[1];
        // NMEA joins degrees and minutes: 3954.522 is 39 + 54.522 / 60 = 39.9087. Longitude has
        // three degree digits, so 11623.850 is 116.3975.
        const double lat = std::stod(f[3].substr(0, 2)) + std::stod(f[3].substr(2)) / 60;
        const double lon = std::stod(f[5].substr(0, 3)) + std::stod(f[5].substr(3)) / 60;
        fixes.emplace_back(lon, lat);
    }
    // Twenty minutes at one fix a second make 1200 of each sentence.
    EXPECT_EQ(kinds["GPRMC"], 1200);
    EXPECT_EQ(kinds["GPGGA"], 1200);
    EXPECT_EQ(kinds["GPGSA"], 1200);
    EXPECT_GE(kinds["GPGSV"], 2400);

    // Every fix lies within a few metres of a street of the Beijing sheet, and the car moves.
    double travelled = 0;
    for (std::size_t i = 0; i < fixes.size(); ++i) {
        if (i > 0)
            travelled += kelda::DistanceMetres(fixes[i - 1].first, fixes[i - 1].second,
                                               fixes[i].first, fixes[i].second);
        // Each check walks every edge of the sheet, so only one fix in 20 is tested, 60 of the
        // 1200; the distance above still uses them all.
        if (i % 20)
            continue;
        const kelda::GeoPoint p = kelda::GeoPointFromDegrees(fixes[i].first, fixes[i].second);
        double nearest = 1e300;
        auto consider = [&](kelda::GeoPoint a, kelda::GeoPoint b) {
            // Metres per coordinate unit, about 0.237 for longitude and 0.309 for latitude. The
            // longitude factor is fixed, so it suits only latitudes near this sheet's.
            const double mx = 0.7660 * 30.92 / 360000 * 3600, my = 30.87 / 360000 * 3600;
            const double ax = (a.lon - p.lon) * mx, ay = (a.lat - p.lat) * my;
            const double bx = (b.lon - p.lon) * mx, by = (b.lat - p.lat) * my;
            const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
            // With the fix as origin, t is the place of the nearest point along the segment, held
            // between its ends. From (-3, 4) to (7, 4), t is 30 / 100 = 0.3 and the distance 4. A
            // segment of no length uses its first point, which avoids dividing by zero.
            const double t = len2 > 0 ? std::clamp(-(ax * dx + ay * dy) / len2, 0.0, 1.0) : 0.0;
            nearest = std::min(nearest, std::hypot(ax + dx * t, ay + dy * t));
        };
        for (const auto& e : roads.edges) {
            // The shape points leave out the end nodes, so the line runs from node to shapes to
            // node. An edge without shapes is one straight segment, handled by the last call.
            kelda::GeoPoint prev = roads.nodes[e.from].position;
            for (std::uint32_t s = 0; s < e.shapeCount; ++s) {
                consider(prev, roads.shapes[e.firstShape + s]);
                prev = roads.shapes[e.firstShape + s];
            }
            consider(prev, roads.nodes[e.to].position);
        }
        EXPECT_LT(nearest, 15.0) << "fix " << i;
    }
    // A log that stands still on a street would pass the check above. Over 1199 steps, 8000 metres
    // mean about 6.7 metres a second.
    EXPECT_GT(travelled, 8000);
}
