/*
 * Joins the server's version list with what the sheet library knows and has installed, giving for
 * each known sheet whether it is current, damaged or still to be downloaded. Reload fills two maps
 * together: one groups the entries by region for display, the other leads from a sheet number to
 * its region. FindSheet goes through the second to reach the first. The pending flag and the
 * damaged names are gathered in the same pass, so they describe the same state as the maps.
 */
#include "mapupdate/MapSheetCatalogue.h"

#include "mapupdate/SheetSyncOperations.h"
#include "mapupdate/VersionFile.h"

#include <QStringList>
#include <cerrno>
#include <cstdlib>
#include <limits>

namespace {

// The installed version text read as a decimal number; text that holds none
// reads as 0, so such a sheet is offered for download.
long long InstalledVersion(const std::string& text)
{
    // strtoll sets errno only on an error, so a leftover ERANGE from an earlier call would
    // otherwise turn a good version into 0.
    errno = 0;
    const long long version = std::strtoll(text.c_str(), nullptr, 10);
    return errno == ERANGE ? 0 : version;
}

// Marks the entry current when its installed copy is recent enough and intact, damaged when
// only the checksums fail.
void CheckInstalled(SheetSyncOperations& sheetSync, const std::filesystem::path& programFolder,
                    MapSheetEntry& entry)
{
    long folder = 0;
    std::string version;
    if (sheetSync.GetMapSheetBasedDistrict(entry.sheet, folder, version) == 0)
        return;
    std::error_code error;
    // A library record alone is not enough: with the main file gone the sheet counts as not
    // installed, neither current nor damaged.
    if (!std::filesystem::is_regular_file(InstalledSheetPath(programFolder, folder, entry.sheet),
                                          error))
        return;
    // An outdated sheet leaves before the checksums are tested. It has to be downloaded anyway,
    // and so it is not reported as damaged.
    if (InstalledVersion(version) < entry.serverVersion)
        return;
    entry.current = sheetSync.VerifyMapSheet(entry.sheet) != 0;
    entry.damaged = !entry.current;
}

} // namespace

std::string ProgramFolderText(const std::filesystem::path& programFolder)
{
    std::string text = programFolder.string();
    if (text.empty() || text.back() != '/')
        text += '/';
    return text;
}

std::filesystem::path InstalledSheetPath(const std::filesystem::path& programFolder, long folder,
                                         int sheet)
{
    return programFolder / "map" / std::to_string(folder) / (std::to_string(sheet) + ".svw");
}

bool MapSheetCatalogue::Reload(const std::filesystem::path& programFolder,
                               SheetSyncOperations& sheetSync)
{
    // The library must know the folder before the loop below asks it about installed sheets.
    sheetSync.SetMapSheetDirectory(ProgramFolderText(programFolder));
    const auto lines = ReadVersionFile(VersionFilePath(programFolder));
    if (!lines)
        return false;

    // Clearing waits until the version file has been read, because the failure return above must
    // leave the old catalogue whole.
    sheetsByRegion_.clear();
    regionOfSheet_.clear();
    downloadPending_ = false;
    damagedSheetNames_.clear();
    for (const VersionFileLine& line : *lines) {
        // The first line of a sheet wins; later ones cost no library calls.
        if (regionOfSheet_.count(line.sheet) != 0)
            continue;
        long region = 0;
        QString name;
        // An unknown sheet leaves no trace, so it cannot set the pending flag either.
        if (sheetSync.GetMapSheetInformationBasedDistrict(line.sheet, region, name) == 0)
            continue;
        // Where long is wider than int, the cast below would change such a region code and file
        // the sheet under a wrong region.
        if (region < std::numeric_limits<int>::min() || region > std::numeric_limits<int>::max())
            continue;
        MapSheetEntry entry;
        entry.sheet = line.sheet;
        entry.region = static_cast<int>(region);
        entry.name = name;
        entry.serverVersion = line.version;
        CheckInstalled(sheetSync, programFolder, entry);
        if (!entry.current)
            downloadPending_ = true;
        if (entry.damaged)
            damagedSheetNames_.push_back(entry.name);
        sheetsByRegion_[entry.region].emplace(entry.sheet, entry);
        regionOfSheet_.emplace(entry.sheet, entry.region);
    }
    return true;
}

QString DamagedSheetsNotice(const std::vector<QString>& names)
{
    QStringList list;
    for (const QString& name : names)
        list << name;
    return list.join(QStringLiteral("、")) + QStringLiteral(" 地图文件已损坏，请重新下载");
}

const MapSheetEntry* MapSheetCatalogue::FindSheet(int sheet) const
{
    // The pointer returned leads into sheetsByRegion_, so it is valid only until the next
    // successful Reload clears that map.
    const auto region = regionOfSheet_.find(sheet);
    if (region == regionOfSheet_.end())
        return nullptr;
    const auto sheets = sheetsByRegion_.find(region->second);
    if (sheets == sheetsByRegion_.end())
        return nullptr;
    const auto entry = sheets->second.find(sheet);
    return entry == sheets->second.end() ? nullptr : &entry->second;
}
