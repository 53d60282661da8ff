#pragma once

// The installed map-sheet store.
//
// Layout under the program folder:
//   map/sheets.lst     the sheet directory the program ships: every sheet of the country with its
//                      region code and name, installed or not (UTF-8 text, one
//                      "sheet<TAB>region<TAB>name" line per sheet, '#' starts a comment line)
//   map/F/S.svw        drawing geometry of installed sheet S, F its folder number (the region's
//   map/F/S.tod        district code); places
//   map/F/S.tot        road graph
//   map/F/S.idx        manifest: sheet number, region code, name, version, size and checksum of
//                      the other three files
//
// One object per use, as the callers do: construct, SetMapSheetDirectory, call, destroy.
// All text (folders, paths, names) is UTF-8. Every operation returns non-zero on success and 0
// on failure; GetLastError() then says why. No operation throws.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

// One sheet as installed in the store.
struct InstalledMapSheet
{
    int sheet = 0;
    int folder = 0; // F of map/F/S.svw
    int region = 0; // region (district) code from the manifest
    std::uint32_t version = 0;
    std::string name;
    std::string svwPath; // full paths of the four files
    std::string todPath;
    std::string totPath;
    std::string idxPath;
    std::uint64_t installedBytes = 0; // the four files together
};

class CKD_SheetSync
{
public:
    CKD_SheetSync() = default;

    // Tells the store where the program folder lies ("map/" is below it; a trailing separator is
    // optional). Finishes or rolls back an import that a crash interrupted. Returns 0 when the
    // folder does not exist.
    int SetMapSheetDirectory(std::string programFolder);
    // The same for a map folder that is not called "map/" below a program folder (the engine
    // is given its sheet folder directly).
    int SetMapFolder(std::string mapFolder);

    // Region code and display name of a sheet the store knows: listed in map/sheets.lst or
    // installed. Returns 0 for an unknown sheet; the out values are then left untouched.
    int GetMapSheetInformationBasedDistrict(int sheet, long& region, std::string& name);

    // Facts about an installed sheet: region code, installed version number, total size of its
    // four files in bytes, the folder number F of map/F/S.svw, its name and the installed version
    // as decimal text. Returns 0 when the sheet is not installed (out values untouched).
    int GetMapSheetBasedDistrict(int sheet, long& region, long& version, long& installedBytes,
                                 long& folder, std::string& name, std::string& versionText);

    // Imports a downloaded sheet: svwPath names its ".svw" file, the ".tod", ".tot" and ".idx"
    // files lie beside it with the same sheet number. The manifest and the sizes and checksums
    // of all four files are verified, and each file must read as a well-formed sheet file,
    // before anything is installed; the sheet then replaces any installed copy in map/F/
    // atomically (a crash leaves the old or the new copy). A refused import leaves the installed
    // copy untouched and returns 0. The downloaded files are left where they are.
    int ImportMapData(std::string svwPath);

    // Whether the installed copy of a sheet still matches its manifest's checksums. The result
    // of a full check is remembered in map/F/S.chk with the sizes and modification times of the
    // four files, so an unchanged sheet is not read again. Returns 0 for a damaged or missing
    // sheet.
    int VerifyMapSheet(int sheet);

    // Every installed sheet, ordered by sheet number. Sheets whose manifest cannot be read are
    // left out.
    std::vector<InstalledMapSheet> GetInstalledMapSheets() const;

    // Why the last failed operation failed (empty after a success).
    const std::string& GetLastError() const { return lastError_; }

private:
    int fail(std::string why);
    // The directory and the installed sheets, read once per object and map folder: a catalogue
    // asks about every sheet of the country in a row.
    const std::map<int, std::pair<int, std::string>>& Directory();
    const std::map<int, InstalledMapSheet>& Installed();
    void ForgetSnapshot();

    std::string mapFolder_; // program folder + "map/", empty until SetMapSheetDirectory
    std::string lastError_;
    std::optional<std::map<int, std::pair<int, std::string>>> directory_;
    std::optional<std::map<int, InstalledMapSheet>> installed_;
};
