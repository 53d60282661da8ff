/*
 * Lets the catalogue and the download dialog use CKD_SheetSync through the SheetSyncOperations
 * interface. Calls pass straight to the store, apart from a name converted to QString and outputs
 * that the interface does not carry.
 */
#include "mapupdate/SheetSyncAdapter.h"

#include "sheetsync/SheetSync.h"

namespace {

// The store speaks UTF-8; the catalogue holds its names as QString.
class StoreOperations : public SheetSyncOperations
{
public:
    int SetMapSheetDirectory(const std::string& programFolder) override
    {
        return store_.SetMapSheetDirectory(programFolder);
    }
    int GetMapSheetInformationBasedDistrict(int sheet, long& region, QString& name) override
    {
        std::string text;
        const int found = store_.GetMapSheetInformationBasedDistrict(sheet, region, text);
        // On failure the caller's name stays as it was.
        if (found != 0)
            name = QString::fromStdString(text);
        return found;
    }
    int GetMapSheetBasedDistrict(int sheet, long& folder, std::string& version) override
    {
        // The store reports more than the interface passes on; these locals only take up the
        // surplus. The caller gets the version as text, not this number.
        long region = 0;
        long installedVersion = 0;
        long installedBytes = 0;
        std::string name;
        return store_.GetMapSheetBasedDistrict(sheet, region, installedVersion, installedBytes,
                                               folder, name, version);
    }
    int VerifyMapSheet(int sheet) override { return store_.VerifyMapSheet(sheet); }
    int ImportMapData(const std::string& svwPath) override { return store_.ImportMapData(svwPath); }

private:
    CKD_SheetSync store_;
};

} // namespace

std::unique_ptr<SheetSyncOperations> MakeSheetSync()
{
    return std::make_unique<StoreOperations>();
}
