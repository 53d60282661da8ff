#pragma once

#include <QString>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

class SheetSyncOperations;

struct MapSheetEntry
{
    int sheet = 0;
    int region = 0;
    QString name;
    bool current = false; // installed, intact and not older than the server's version
    bool damaged = false; // installed and recent enough, but its files fail their checksums
    int serverVersion = 0;
};

// The program folder as the sheet library takes it: ending in a separator.
std::string ProgramFolderText(const std::filesystem::path& programFolder);

// Where an installed sheet's main file lies: map/<folder>/<sheet>.svw.
std::filesystem::path InstalledSheetPath(const std::filesystem::path& programFolder, long folder,
                                         int sheet);

// The sheets of the local version file that the sheet library knows, by
// region, each marked current or to download.
class MapSheetCatalogue
{
public:
    using SheetMap = std::map<int, MapSheetEntry>;
    using RegionMap = std::map<int, SheetMap>;

    // Rebuilds both maps from "map/version.conf". Fails, keeping the
    // previous catalogue, when that file cannot be read.
    bool Reload(const std::filesystem::path& programFolder, SheetSyncOperations& sheetSync);

    const RegionMap& SheetsByRegion() const { return sheetsByRegion_; }
    const std::map<int, int>& RegionOfSheet() const { return regionOfSheet_; }
    // Whether the last successful reload found a sheet to download.
    bool DownloadPending() const { return downloadPending_; }
    const MapSheetEntry* FindSheet(int sheet) const;
    // Names of the sheets the last successful reload found damaged, in version-file order.
    const std::vector<QString>& DamagedSheetNames() const { return damagedSheetNames_; }

private:
    RegionMap sheetsByRegion_;
    std::map<int, int> regionOfSheet_;
    bool downloadPending_ = false;
    std::vector<QString> damagedSheetNames_;
};

// The notice that names the damaged sheets ("北京市 地图文件已损坏，请重新下载").
QString DamagedSheetsNotice(const std::vector<QString>& names);
