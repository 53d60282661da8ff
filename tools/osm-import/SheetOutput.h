#pragma once

// Where an imported sheet goes: its own folder (the four files and its catalogue line), the
// program folder's sheet store and the map server's folder.

#include "sheet/SheetFiles.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace osmimport {

struct SheetLabel
{
    int sheet = 0;
    int region = 0; // district code of the region, the store's folder
    std::uint32_t version = 1;
    std::string name;
};

// "S V\n", the sheet's line in version.conf.
std::string CatalogueLine(const SheetLabel& label);

// Writes S.svw, S.tod, S.tot, S.idx and S.conf (the catalogue line) into `folder`. The files
// are written into a temporary folder inside it first and moved in at the end, the manifest
// last, so `folder` never holds a partial sheet.
bool WriteSheetFolder(const std::filesystem::path& folder, const kelda::SheetContent& content,
                      const SheetLabel& label, std::string& error);

// Puts a line "S V" in place of the sheet's line in a version file (creating it if needed).
bool MergeCatalogueLine(const std::filesystem::path& versionFile, const SheetLabel& label,
                        std::string& error);

// Installs the sheet written to `sheetFolder` into the program folder: the sheet store's
// map/F/ (checked and installed atomically by the store), map/sheets.lst and map/version.conf.
bool InstallIntoProgram(const std::filesystem::path& programFolder,
                        const std::filesystem::path& sheetFolder, const SheetLabel& label,
                        std::string& error);

// Copies the sheet into a map server folder: orvixmap2009/map/F/ and orvixmap2009/map/version.conf.
bool InstallIntoServer(const std::filesystem::path& serverFolder,
                       const std::filesystem::path& sheetFolder, const SheetLabel& label,
                       std::string& error);

} // namespace osmimport
