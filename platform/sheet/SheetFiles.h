#pragma once

// Reading and writing the four files of a sheet on disk.

#include "sheet/SheetModel.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kelda {

// No sheet file is larger than this; a bigger file is refused before it is read.
constexpr std::uint64_t kMaxSheetFileBytes = 1ull << 30;

// The three data files of one sheet.
struct SheetContent
{
    DrawingSheet drawing;
    PlaceSheet places;
    RoadGraphSheet roads;
};

// folder / "<sheet><extension>", extension with its dot (".svw").
std::filesystem::path SheetFilePath(const std::filesystem::path& folder, int sheet,
                                    const char* extension);
const char* SheetFileExtension(SheetFileKind kind);

bool ReadFileBytes(const std::filesystem::path& path, std::vector<std::uint8_t>& out,
                   std::string* error = nullptr, std::uint64_t maxBytes = kMaxSheetFileBytes);
// Writes to a temporary file beside the target (".<name>.part") and renames it over the target,
// so a crash leaves the old or the new file. The one whole-file writer of program and engine.
bool WriteFileAtomically(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes,
                         std::string* error = nullptr);

// Encodes the three data files and their manifest (sizes and checksums computed here) and writes
// S.svw, S.tod, S.tot and S.idx into `folder`, the manifest last. The three files must carry the
// same sheet number and region. Each encoded file is decoded again before it is written, so a
// sheet this writes is one the readers accept.
bool WriteSheet(const std::filesystem::path& folder, const SheetContent& content,
                std::uint32_t version, const std::string& name, std::string* error = nullptr);

// Reads and checks the four files of sheet `sheet` in `folder`: the manifest must be intact, the
// data files must be the sizes it lists, carry its sheet number and region and decode cleanly;
// with `verifyChecksums` their CRC-32 must match too.
bool ReadSheet(const std::filesystem::path& folder, int sheet, SheetContent& content,
               SheetManifest& manifest, bool verifyChecksums, std::string* error = nullptr);

// Checks a set of four files without keeping their content: what ReadSheet checks, checksums
// included. `paths` are the .svw, .tod, .tot and .idx files in that order.
bool VerifySheetFiles(const std::filesystem::path (&paths)[4], SheetManifest& manifest,
                      std::string* error = nullptr);

} // namespace kelda
