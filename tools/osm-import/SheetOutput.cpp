/*
 * Writes a finished sheet to a folder and installs it from there into a program folder or a server
 * folder. The sheet folder has to be written first, because both installers read their files from
 * it by sheet number. Each installer ends by merging the sheet's number and version into a shared
 * version.conf, which it reaches only when the steps before it succeeded. Sheets already listed
 * there under other numbers are kept.
 */
#include "SheetOutput.h"

#include "sheet/SheetDirectory.h"
#include "sheetsync/SheetSync.h"

#include <algorithm>
#include <sstream>

namespace fs = std::filesystem;

namespace osmimport {
namespace {

// Both loops over this list rely on its order: the manifest arrives only after the three files
// before it are in place.
constexpr const char* kDataExtensions[] = {".svw", ".tod", ".tot", ".idx"}; // manifest last

fs::path CataloguePath(const fs::path& folder, int sheet)
{
    return kelda::SheetFilePath(folder, sheet, ".conf");
}

bool CopyFileAtomically(const fs::path& from, const fs::path& to, std::string& error)
{
    std::vector<std::uint8_t> bytes;
    return kelda::ReadFileBytes(from, bytes, &error) &&
           kelda::WriteFileAtomically(to, bytes, &error);
}

} // namespace

// Sheet 12 in version 3 gives "12 3" and a line feed; the merge below finds a sheet by that first
// field.
std::string CatalogueLine(const SheetLabel& label)
{
    return std::to_string(label.sheet) + " " + std::to_string(label.version) + "\n";
}

// Builds the whole sheet in a staging folder and moves it into place only when every file was
// written, so a failed write leaves an older copy in the folder untouched.
bool WriteSheetFolder(const fs::path& folder, const kelda::SheetContent& content,
                      const SheetLabel& label, std::string& error)
{
    std::error_code ec;
    fs::create_directories(folder, ec);
    // Staging lies inside the target folder to keep both on one file system, as a rename cannot
    // move a file across two. The sheet number in its name keeps imports of different sheets
    // apart.
    const fs::path staging = folder / (".osm-import-" + std::to_string(label.sheet) + ".tmp");
    // Clears what an interrupted run may have left, so no stale file mixes with the new ones.
    fs::remove_all(staging, ec);
    fs::create_directories(staging, ec);
    if (ec) {
        error = staging.u8string() + ": " + ec.message();
        return false;
    }
    const std::string line = CatalogueLine(label);
    bool ok = kelda::WriteSheet(staging, content, label.version, label.name, &error) &&
              kelda::WriteFileAtomically(CataloguePath(staging, label.sheet),
                                         {line.begin(), line.end()}, &error);
    if (ok) {
        // An older copy's manifest goes first, so no mix of old and new files reads as a sheet.
        fs::remove(kelda::SheetFilePath(folder, label.sheet, ".idx"), ec);
        for (const char* extension : kDataExtensions) {
            fs::rename(kelda::SheetFilePath(staging, label.sheet, extension),
                       kelda::SheetFilePath(folder, label.sheet, extension), ec);
            if (ec) {
                error = folder.u8string() + ": " + ec.message();
                ok = false;
                break;
            }
        }
        if (ok)
            fs::rename(CataloguePath(staging, label.sheet), CataloguePath(folder, label.sheet), ec);
    }
    std::error_code ignored;
    // Runs after success and failure alike, with its own error code, so trouble in cleaning up
    // does not change the result.
    fs::remove_all(staging, ignored);
    return ok;
}

// Replaces the sheet's line, or adds it when there is none; either way it ends up last. A missing
// file counts as empty, but one that exists and cannot be read is an error, so that the other
// sheets' lines are not overwritten.
bool MergeCatalogueLine(const fs::path& versionFile, const SheetLabel& label, std::string& error)
{
    std::vector<std::uint8_t> bytes;
    std::error_code ec;
    if (fs::exists(versionFile, ec) && !kelda::ReadFileBytes(versionFile, bytes, &error, 8 << 20))
        return false;
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    std::string text, line;
    const std::string own = std::to_string(label.sheet);
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string first;
        fields >> first;
        // The whole first field is compared, so sheet 12 does not remove the line of sheet 123.
        if (first != own)
            text += line + "\n";
    }
    text += CatalogueLine(label);
    return kelda::WriteFileAtomically(versionFile, {text.begin(), text.end()}, &error);
}

bool InstallIntoProgram(const fs::path& programFolder, const fs::path& sheetFolder,
                        const SheetLabel& label, std::string& error)
{
    const fs::path map = programFolder / "map";
    std::error_code ec;
    fs::create_directories(map, ec);
    const fs::path listPath = map / kelda::kSheetDirectoryFileName;
    std::vector<kelda::SheetDirectoryEntry> list;
    if (fs::exists(listPath, ec) && !kelda::ReadSheetDirectory(listPath, list, &error))
        return false;
    // Dropping the old entry before adding the new one keeps a repeated install from listing the
    // sheet twice.
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const auto& e) { return e.sheet == label.sheet; }),
               list.end());
    list.push_back({label.sheet, label.region, label.name});
    if (!kelda::WriteSheetDirectory(listPath, list, &error))
        return false;

    CKD_SheetSync store;
    if (!store.SetMapSheetDirectory(programFolder.u8string()) ||
        !store.ImportMapData(kelda::SheetFilePath(sheetFolder, label.sheet, ".svw").u8string())) {
        error = store.GetLastError();
        return false;
    }
    // Comes last, so after a failed import version.conf does not yet announce the new version.
    return MergeCatalogueLine(map / "version.conf", label, error);
}

// Copies the four data files into a folder named after the region number, while version.conf sits
// one level up and is shared by all regions. The first failed copy ends the install before
// version.conf is changed.
bool InstallIntoServer(const fs::path& serverFolder, const fs::path& sheetFolder,
                       const SheetLabel& label, std::string& error)
{
    const fs::path map = serverFolder / "orvixmap2009" / "map";
    const fs::path target = map / std::to_string(label.region);
    std::error_code ec;
    fs::create_directories(target, ec);
    for (const char* extension : kDataExtensions)
        if (!CopyFileAtomically(kelda::SheetFilePath(sheetFolder, label.sheet, extension),
                                kelda::SheetFilePath(target, label.sheet, extension), error))
            return false;
    return MergeCatalogueLine(map / "version.conf", label, error);
}

} // namespace osmimport
