#pragma once

// The sheet directory the program ships (map/sheets.lst): every sheet of the country with its
// region code and name, installed or not. UTF-8 text, one "sheet<TAB>region<TAB>name" line per
// sheet; empty lines and lines starting with '#' are skipped.

#include <filesystem>
#include <string>
#include <vector>

namespace kelda {

struct SheetDirectoryEntry
{
    int sheet = 0;
    int region = 0;
    std::string name;
};

constexpr const char* kSheetDirectoryFileName = "sheets.lst";

// Parses the text. Malformed lines (no number, a negative number, a name over 255 bytes, a
// line over 1023 bytes) are skipped and counted in `skipped`; when a sheet occurs twice the
// first line wins.
std::vector<SheetDirectoryEntry> ParseSheetDirectory(const std::string& text,
                                                     int* skipped = nullptr);
std::string FormatSheetDirectory(const std::vector<SheetDirectoryEntry>& entries);

// Reads the file (at most 8 MiB); false when it is missing or too large.
bool ReadSheetDirectory(const std::filesystem::path& path, std::vector<SheetDirectoryEntry>& out,
                        std::string* error = nullptr);
bool WriteSheetDirectory(const std::filesystem::path& path,
                         const std::vector<SheetDirectoryEntry>& entries,
                         std::string* error = nullptr);

} // namespace kelda
