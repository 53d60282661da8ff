// orvix-samplemap: builds the sample map from data/samplemap/.
//
//   orvix-samplemap --data DIR --program DIR --server DIR
//
// Writes into the program folder map/sheets.lst (every sheet), map/version.conf (the catalogue
// as shipped), the installed sheets map/F/S.{svw,tod,tot,idx} and nmea/beijing-drive.nmea;
// into the server folder orvixmap2009/map/version.conf and every sheet's four files under
// orvixmap2009/map/R/. The same data gives the same bytes on every run.

#include "NmeaLog.h"
#include "SampleSheets.h"
#include "sheet/SheetDirectory.h"
#include "sheet/SheetFiles.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

// Shared by both usage errors below, which exit with 2; failures while loading, building or
// writing exit with 1.
constexpr const char* kUsage =
    "usage: orvix-samplemap --data DIR --program DIR --server DIR [--quiet]\n";

bool WriteText(const fs::path& path, const std::string& text, std::string& error)
{
    // The bytes are copied because the writer is given a byte vector; its result and error text
    // pass straight to the caller.
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    return kelda::WriteFileAtomically(path, bytes, &error);
}

} // namespace

// Runs in a fixed sequence: parse the options, load the inputs, build and write the sheets, then
// write the sheet list, both catalogues and the drive log. The first reported failure ends the
// run, leaving the files written before it in place.
int main(int argc, char** argv)
{
    fs::path data, program, server;
    bool quiet = false;
    for (int i = 1; i < argc; ++i) {
        // An option that needs a value but stands last matches no branch that takes one, so it
        // falls through to the usage message. When an option is repeated, the last value wins.
        const bool hasValue = i + 1 < argc;
        if (!std::strcmp(argv[i], "--data") && hasValue)
            data = fs::u8path(argv[++i]);
        else if (!std::strcmp(argv[i], "--program") && hasValue)
            program = fs::u8path(argv[++i]);
        else if (!std::strcmp(argv[i], "--server") && hasValue)
            server = fs::u8path(argv[++i]);
        else if (!std::strcmp(argv[i], "--quiet"))
            quiet = true;
        else {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    // An empty path means the option was not given, so all three folders are required.
    if (data.empty() || program.empty() || server.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }

    const auto started = std::chrono::steady_clock::now();
    std::string error;
    samplemap::SampleInputs inputs;
    if (!samplemap::LoadSampleInputs(data, inputs, error)) {
        std::fprintf(stderr, "orvix-samplemap: %s\n", error.c_str());
        return 1;
    }

    const fs::path programMap = program / "map";
    const fs::path serverMap = server / "orvixmap2009" / "map";
    // Passing ec selects the overloads that report errors through it instead of throwing.
    std::error_code ec;
    fs::create_directories(programMap, ec);
    fs::create_directories(serverMap, ec);

    std::vector<kelda::SheetDirectoryEntry> directory;
    std::string shippedCatalogue, serverCatalogue;
    std::vector<samplemap::Road> beijingRoads;
    for (const samplemap::SheetSpec& params : samplemap::SampleSheetPlan(inputs.data)) {
        directory.push_back({params.sheet, params.regionCode, params.name});
        // Each catalogue line is the sheet number, a space and a version, so sheet 3 at version 2
        // reads "3 2".
        serverCatalogue +=
            std::to_string(params.sheet) + " " + std::to_string(params.serverVersion) + "\n";
        // An installedVersion of 0 means no installed files, since editions start at 1, yet the
        // shipped catalogue still lists such a sheet at version 1.
        shippedCatalogue += std::to_string(params.sheet) + " " +
                            std::to_string(params.installedVersion ? params.installedVersion : 1) +
                            "\n";
        // Builds at most two editions of a sheet. With installedVersion 1 and serverVersion 3,
        // editions 1 and 3 are built and 2 is skipped; with 0 and 2, only edition 2 is built. The
        // installed version must not exceed the server version, or the loop ends before reaching
        // it.
        for (std::uint32_t edition = 1; edition <= params.serverVersion; ++edition) {
            const bool installed = edition == params.installedVersion;
            const bool published = edition == params.serverVersion;
            if (!installed && !published)
                continue;
            // When the installed and published editions are the same, one build serves both writes
            // below.
            samplemap::BuiltSheet sheet = samplemap::BuildSheet(inputs, params, int(edition));
            // Sheets are grouped in folders named after the region code, with the same layout
            // under the program and server map folders.
            if (installed && !kelda::WriteSheet(programMap / std::to_string(params.regionCode),
                                                sheet.content, edition, params.name, &error)) {
                std::fprintf(stderr, "orvix-samplemap: sheet %d: %s\n", params.sheet,
                             error.c_str());
                return 1;
            }
            if (published && !kelda::WriteSheet(serverMap / std::to_string(params.regionCode),
                                                sheet.content, edition, params.name, &error)) {
                std::fprintf(stderr, "orvix-samplemap: sheet %d: %s\n", params.sheet,
                             error.c_str());
                return 1;
            }
            if (!quiet)
                std::printf("sheet %d %s v%u: %zu features, %zu places, %zu road edges\n",
                            params.sheet, params.name.c_str(), edition,
                            sheet.content.drawing.features.size(),
                            sheet.content.places.places.size(), sheet.content.roads.edges.size());
            // The drive log needs the roads of region 1 at edition 1, so that edition has to be
            // among those built. Moving them out is fine here because the writes and the printed
            // counts use sheet.content, not sheet.roads.
            if (params.regionNumber == 1 && edition == 1)
                beijingRoads = std::move(sheet.roads);
        }
    }
    // These follow the loop because the list and catalogues are complete only once every sheet has
    // been added. The chain stops at the first failure, so error describes that one.
    if (!kelda::WriteSheetDirectory(programMap / kelda::kSheetDirectoryFileName, directory,
                                    &error) ||
        !WriteText(programMap / "version.conf", shippedCatalogue, error) ||
        !WriteText(serverMap / "version.conf", serverCatalogue, error)) {
        std::fprintf(stderr, "orvix-samplemap: %s\n", error.c_str());
        return 1;
    }

    std::string log;
    // create_directories returns false for a folder that already exists, so the comma discards its
    // result and the middle term never counts as a failure. Its place in the chain matters: the
    // folder is created after the log text is made and before the file is written.
    if (!samplemap::WriteDriveLog(beijingRoads, {116.3975, 39.9087}, log, error) ||
        !(fs::create_directories(program / "nmea", ec), true) ||
        !WriteText(program / "nmea" / "beijing-drive.nmea", log, error)) {
        std::fprintf(stderr, "orvix-samplemap: drive log: %s\n", error.c_str());
        return 1;
    }
    // The elapsed time goes only to standard output, so it does not affect the generated files.
    if (!quiet)
        std::printf(
            "sample map built in %.1f s\n",
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    return 0;
}
