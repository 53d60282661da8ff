/*
 * Answers the page's and the catalogue's questions about sheets from a table that the test fills
 * in directly. Results follow the interface's convention of 1 for success and 0 for failure, and
 * the output arguments are written on success only. Copies carry the table with them but share a
 * journal if one is set.
 */
#pragma once

#include "mapupdate/SheetSyncOperations.h"

#include <map>
#include <string>
#include <vector>

// Stands in for the sheet import library: a table of known sheets and a
// record of what was asked of it.
class FakeSheetSync : public SheetSyncOperations
{
public:
    struct Sheet
    {
        long region = 0;
        QString name;
        bool installed = false;
        long folder = 0;
        std::string version;
        bool damaged = false;
    };

    int SetMapSheetDirectory(const std::string& programFolder) override
    {
        Log("SetMapSheetDirectory " + programFolder);
        return 1;
    }
    int GetMapSheetInformationBasedDistrict(int sheet, long& region, QString& name) override
    {
        const auto found = sheets.find(sheet);
        if (found == sheets.end())
            return 0;
        region = found->second.region;
        name = found->second.name;
        return 1;
    }
    // A known sheet that is not installed gets the same 0 as an unknown one.
    int GetMapSheetBasedDistrict(int sheet, long& folder, std::string& version) override
    {
        const auto found = sheets.find(sheet);
        if (found == sheets.end() || !found->second.installed)
            return 0;
        folder = found->second.folder;
        version = found->second.version;
        return 1;
    }
    int VerifyMapSheet(int sheet) override
    {
        const auto found = sheets.find(sheet);
        return found != sheets.end() && found->second.installed && !found->second.damaged ? 1 : 0;
    }
    // Only logs the path and returns the preset result; the table stays as it is, so an import
    // does not make a sheet installed.
    int ImportMapData(const std::string& svwPath) override
    {
        Log("ImportMapData " + svwPath);
        return importResult;
    }

    std::map<int, Sheet> sheets;
    std::vector<std::string> calls;
    // Where calls are kept instead, to outlive an object its user destroys.
    std::vector<std::string>* journal = nullptr;
    int importResult = 1;

private:
    // With a journal set, the object's own list stays empty.
    void Log(const std::string& call) { (journal != nullptr ? *journal : calls).push_back(call); }
};
