// osm-import: turns an OpenStreetMap extract into one detailed map sheet.
//
//   osm-import [--sheet N] [--region CODE] [--name NAME] [--district CODE] [--district-name NAME]
//              [--version V] [--categories FILE] [--install PROGRAM] [--server SERVER] [--quiet]
//              INPUT OUTDIR
//
// Writes OUTDIR/N.{svw,tod,tot,idx} and OUTDIR/N.conf (the sheet's version.conf line); with
// --install also installs the sheet into a program folder, with --server into a map server
// folder. Exit 0 on success, 1 when the input cannot be read or the sheet cannot be written
// (nothing is then left in OUTDIR), 2 for a bad command line.

#include "OsmImporter.h"
#include "SheetOutput.h"

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

// Printed to stderr after any command line main refuses; the options here have to be kept in step
// with the chain of comparisons in main.
constexpr const char* kUsage =
    "usage: osm-import [--sheet N] [--region CODE] [--name NAME] [--district CODE]\n"
    "                  [--district-name NAME] [--version V] [--categories FILE]\n"
    "                  [--install PROGRAM] [--server SERVER] [--quiet] INPUT OUTDIR\n";
// Looked for as an exact substring of the sheet name, so "海淀区(OpenStreetMap)" is left alone and
// "海淀区" gets it appended.
constexpr const char* kAttribution = "(OpenStreetMap)";
// Limits the printing only. Problems beyond the limit are still counted, so that one closing line
// can say how many were held back.
constexpr std::size_t kMaxProblemLines = 50;

// District codes of the 32 search regions, by region number - 1 (北京市 1, 上海市 3243, ...).
constexpr int kRegionDistrictCodes[] = {
    1,    3243, 22,   2253, 355,  40,   469,  584,  654,  818,  1040, 1369, 938,  1258, 1163, 1821,
    1704, 1527, 1958, 2101, 2497, 2294, 2595, 2822, 2940, 3093, 3041, 3120, 2741, 2225, 224,  3235};

// Linear search whose result is the table position plus one: 3243 stands at index 1 and gives
// region 2. Region numbers start at 1, which leaves 0 free to mean "not a search region"; main
// refuses the command line on it.
int RegionNumberOf(int districtCode)
{
    for (int i = 0; i < int(std::size(kRegionDistrictCodes)); ++i)
        if (kRegionDistrictCodes[i] == districtCode)
            return i + 1;
    return 0;
}

// Accepts a decimal number only if it fills the whole text and lies in min..max; `out` keeps its
// old value on failure. The limits must fit an int, since the result is narrowed to one.
bool ParseNumber(const char* text, long min, long max, int& out)
{
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    // `end == text` means there were no digits, a character left at `end` means trailing text, as
    // in "12x". A number too big for long comes back as LONG_MAX, which is above every max used
    // here, so errno need not be checked.
    if (end == text || *end || value < min || value > max)
        return false;
    out = int(value);
    return true;
}

// Folder of the running executable with symbolic links resolved, so the default category table is
// found from whatever directory the tool is started in.
fs::path ProgramFolder(const char* argv0)
{
    std::error_code ec;
    const fs::path self = fs::canonical("/proc/self/exe", ec);
    // Without /proc the folder is worked out from argv[0] against the current directory; PATH is
    // not searched.
    return ec ? fs::absolute(fs::u8path(argv0), ec).parent_path() : self.parent_path();
}

} // namespace

// Runs in stages, each entered only if the one before succeeded: command line, category table,
// import into memory, sheet folder, installs. OUTDIR is therefore untouched until the whole import
// has succeeded.
int main(int argc, char** argv)
{
    osmimport::ImportOptions options;
    osmimport::SheetLabel label;
    label.sheet = 9001;
    std::string name;
    fs::path categoriesFile = ProgramFolder(argv[0]) / "place_categories.tsv";
    fs::path install, server;
    std::vector<std::string> positional;
    bool quiet = false, ok = true;
    int regionCode = 1, version = 1;
    for (int i = 1; i < argc && ok; ++i) {
        const std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        // Hands the next argument to `apply` and steps over it. A missing value or a refusal
        // clears `ok`, which ends the loop. The value is taken as it stands, even if it begins
        // with a dash.
        auto takes = [&](auto&& apply) {
            ok = value && apply(value);
            ++i;
        };
        // Each lambda returns whether its value is acceptable. Paths and the district name are
        // taken unchecked, while an empty --name is refused.
        if (arg == "--sheet")
            takes([&](const char* v) { return ParseNumber(v, 1, 999999999, label.sheet); });
        else if (arg == "--region")
            takes([&](const char* v) { return ParseNumber(v, 1, 999999999, regionCode); });
        else if (arg == "--district")
            takes(
                [&](const char* v) { return ParseNumber(v, 1, 999999999, options.districtCode); });
        else if (arg == "--version")
            takes([&](const char* v) { return ParseNumber(v, 1, 999999999, version); });
        else if (arg == "--name")
            takes([&](const char* v) { return (name = v), !name.empty(); });
        else if (arg == "--district-name")
            takes([&](const char* v) { return (options.districtName = v), true; });
        else if (arg == "--categories")
            takes([&](const char* v) { return (categoriesFile = fs::u8path(v)), true; });
        else if (arg == "--install")
            takes([&](const char* v) { return (install = fs::u8path(v)), true; });
        else if (arg == "--server")
            takes([&](const char* v) { return (server = fs::u8path(v)), true; });
        else if (arg == "--quiet")
            quiet = true;
        else if (!arg.empty() && arg[0] == '-')
            ok = false;
        else
            positional.push_back(arg);
    }
    options.regionCode = regionCode;
    // Looked up after the loop, so the default region goes through the same check as one given
    // with --region.
    options.regionNumber = RegionNumberOf(regionCode);
    if (!ok || positional.size() != 2 || !options.regionNumber) {
        // The region is blamed only when the rest of the command line was fine; the usage text
        // follows in either case.
        if (ok && positional.size() == 2)
            std::fprintf(stderr, "osm-import: region code %d is not a search region\n", regionCode);
        std::fputs(kUsage, stderr);
        return 2;
    }
    options.input = fs::u8path(positional[0]);
    const fs::path outDir = fs::u8path(positional[1]);
    options.sheet = label.sheet;

    std::string error;
    osmimport::PlaceCategories categories;
    if (!categories.load(categoriesFile, error)) {
        std::fprintf(stderr, "osm-import: %s\n", error.c_str());
        return 1;
    }
    // Only a pointer is handed over, so `categories` has to outlive the ImportOsm call.
    options.categories = &categories;
    std::size_t problemLines = 0;
    options.problem = [&](const std::string& message) {
        // The counter goes up whether or not the message is printed: with 53 problems, 50 are
        // shown and the closing line reports 3 more.
        if (problemLines++ < kMaxProblemLines)
            std::fprintf(stderr, "osm-import: %s\n", message.c_str());
    };
    if (!quiet)
        options.progress = [](const std::string& line) { std::printf("%s\n", line.c_str()); };

    const auto started = std::chrono::steady_clock::now();
    osmimport::ImportResult result;
    if (!osmimport::ImportOsm(options, result, error)) {
        std::fprintf(stderr, "osm-import: %s\n", error.c_str());
        return 1;
    }
    if (problemLines > kMaxProblemLines)
        std::fprintf(stderr, "osm-import: ... %zu more problems\n",
                     problemLines - kMaxProblemLines);

    // The name comes from --name, else from the district name the import settled on, else from the
    // input's file name.
    if (name.empty())
        name =
            result.districtName.empty() ? options.input.filename().u8string() : result.districtName;
    // The name carries the attribution the licence asks for; the map shows it with the sheet.
    if (name.find(kAttribution) == std::string::npos)
        name += kAttribution;
    label.region = regionCode;
    label.version = std::uint32_t(version);
    label.name = name;
    // The order matters: both installs read the files that WriteSheetFolder has put into outDir.
    // The first failure stops the chain, and main does not undo the steps already done, so a
    // failed server copy leaves the program install in place.
    if (!osmimport::WriteSheetFolder(outDir, result.content, label, error) ||
        (!install.empty() && !osmimport::InstallIntoProgram(install, outDir, label, error)) ||
        (!server.empty() && !osmimport::InstallIntoServer(server, outDir, label, error))) {
        std::fprintf(stderr, "osm-import: sheet %d: %s\n", label.sheet, error.c_str());
        return 1;
    }

    // The time printed covers import, writing and installs, but not loading the category table.
    const auto& c = result.counts;
    if (!quiet)
        std::printf(
            "sheet %d %s v%u: %" PRIu64 " objects (%" PRIu64 " nodes, %" PRIu64 " ways, %" PRIu64
            " relations), %" PRIu64 " roads (%" PRIu64 " routable, %" PRIu64 " one-way, %" PRIu64
            " named, %zu edges), %" PRIu64 " areas, %" PRIu64 " places, %" PRIu64
            " problems, %.1f s\n",
            label.sheet, name.c_str(), label.version, c.objects(), c.nodes, c.ways, c.relations,
            c.roads, c.routableRoads, c.oneWayRoads, c.namedRoads,
            result.content.roads.edges.size(), c.areas, c.places, c.problems,
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    return 0;
}
