#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <string>

// The operations of the sheet import library that the catalogue and the
// download dialog rely on. Every result is non-zero for success. A fresh
// object is made for each use, as the library expects.
class SheetSyncOperations
{
public:
    virtual ~SheetSyncOperations() = default;

    // Where the "map" folder lies: the program folder, ending in a separator.
    virtual int SetMapSheetDirectory(const std::string& programFolder) = 0;
    // Region code and display name of a sheet the library knows.
    virtual int GetMapSheetInformationBasedDistrict(int sheet, long& region, QString& name) = 0;
    // Installation folder number and installed version (decimal text) of an
    // installed sheet.
    virtual int GetMapSheetBasedDistrict(int sheet, long& folder, std::string& version) = 0;
    // Whether an installed sheet's files still match their recorded checksums.
    virtual int VerifyMapSheet(int sheet) = 0;
    // Imports a downloaded ".svw" file together with the files beside it.
    virtual int ImportMapData(const std::string& svwPath) = 0;
};

using SheetSyncFactory = std::function<std::unique_ptr<SheetSyncOperations>()>;
