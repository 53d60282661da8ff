/*
 * Moves one sheet between memory and its four files, reporting failure as false plus an optional
 * message. Writing goes from the content structs through the codec to byte buffers, gathers sizes
 * and checksums into a manifest, and puts the buffers on disk through the atomic writer, manifest
 * last. Reading runs the other way: the manifest is decoded first, and each data file is then
 * measured against it before and after decoding. Data files are handled in the order of
 * kDataKinds, and a kind's numeric value minus one is its slot in the manifest, in the encode
 * buffers and in the path array.
 */
#include "sheet/SheetFiles.h"

#include "sheet/Crc32.h"
#include "sheet/SheetCodec.h"

#include <cstdio>
#include <fstream>
#include <system_error>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace kelda {
namespace fs = std::filesystem;

namespace {

// Forces the file's bytes to the disk, so that a power cut after the rename cannot leave an
// empty or torn file under the target's name.
bool SyncToDisk(const fs::path& path)
{
#ifdef _WIN32
    (void)path;
    return true;
#else
    // A fresh read-only descriptor is enough, because fsync flushes the file itself, whichever
    // descriptor wrote the data.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    // The close stands first in the condition so that the descriptor is released even when the
    // sync failed; either failure makes the result false.
    return ::close(fd) == 0 && synced;
#endif
}

// Returns false in every case, so a caller can set the message and leave in one statement. A null
// `error` drops the message only.
bool Fail(std::string* error, const std::string& why)
{
    if (error)
        *error = why;
    return false;
}

std::string PathText(const fs::path& p)
{
    // u8string() yields std::string in C++17 and std::u8string in C++20; copying through iterators
    // compiles with both and keeps the UTF-8 bytes unchanged.
    const auto u8 = p.u8string();
    return std::string(u8.begin(), u8.end());
}

const SheetIdentity& IdentityOf(const SheetContent& c, SheetFileKind kind)
{
    switch (kind) {
    case SheetFileKind::Drawing:
        return c.drawing.id;
    case SheetFileKind::Places:
        return c.places.id;
    case SheetFileKind::Roads:
        // Roads leaves the switch and shares the final return, so every path returns a value while
        // the switch still names each kind. The other switches over SheetFileKind here follow the
        // same pattern.
        break;
    }
    return c.roads.id;
}

constexpr SheetFileKind kDataKinds[3] = {SheetFileKind::Drawing, SheetFileKind::Places,
                                         SheetFileKind::Roads};

// Fills only the member of `c` that belongs to `kind`; the other two stay as they were, which lets
// ReadSheet build one content over three calls.
bool DecodeKind(SheetFileKind kind, const std::vector<std::uint8_t>& bytes, SheetContent& c,
                std::string* error)
{
    switch (kind) {
    case SheetFileKind::Drawing:
        return DecodeDrawingSheet(bytes, c.drawing, error);
    case SheetFileKind::Places:
        return DecodePlaceSheet(bytes, c.places, error);
    case SheetFileKind::Roads:
        break;
    }
    return DecodeRoadGraphSheet(bytes, c.roads, error);
}

bool EncodeKind(SheetFileKind kind, const SheetContent& c, std::vector<std::uint8_t>& out,
                std::string* error)
{
    switch (kind) {
    case SheetFileKind::Drawing:
        return EncodeDrawingSheet(c.drawing, out, error);
    case SheetFileKind::Places:
        return EncodePlaceSheet(c.places, out, error);
    case SheetFileKind::Roads:
        break;
    }
    return EncodeRoadGraphSheet(c.roads, out, error);
}

// Checks one data file against its manifest entry and decodes it into `c`.
bool CheckDataFile(const fs::path& path, SheetFileKind kind, const SheetManifest& manifest,
                   bool verifyChecksum, SheetContent& c, std::string* error)
{
    std::vector<std::uint8_t> bytes;
    if (!ReadFileBytes(path, bytes, error))
        return false;
    // Needs one manifest entry per kind in kind order: Drawing (1) reads slot 0 and Roads (3)
    // reads slot 2. The index is not checked here.
    const ManifestEntry& entry = manifest.files[static_cast<std::size_t>(kind) - 1];
    const std::string name = PathText(path.filename());
    // The cheap size comparison comes before the checksum and the decoding, so a truncated file is
    // refused without further work.
    if (bytes.size() != entry.size)
        return Fail(error, name + ": size differs from the manifest");
    if (verifyChecksum && Crc32(bytes.data(), bytes.size()) != entry.crc32)
        return Fail(error, name + ": checksum differs from the manifest");
    // The decoder's message goes into a local string first, so that the file name can be put in
    // front of it.
    std::string why;
    if (!DecodeKind(kind, bytes, c, &why))
        return Fail(error, name + ": " + why);
    const SheetIdentity& id = IdentityOf(c, kind);
    // A file can be intact and still belong to another sheet, so the identity it carries is
    // compared too. This can only happen after decoding, and it applies even when checksums are
    // not verified.
    if (id.sheet != manifest.id.sheet || id.region != manifest.id.region)
        return Fail(error, name + ": sheet number or region differs from the manifest");
    return true;
}

bool ReadManifest(const fs::path& path, SheetManifest& manifest, std::string* error)
{
    std::vector<std::uint8_t> bytes;
    // A manifest is held to 65536 bytes (1 << 16), far below the general limit for sheet files.
    if (!ReadFileBytes(path, bytes, error, 1 << 16))
        return false;
    std::string why;
    if (!DecodeSheetManifest(bytes, manifest, &why))
        return Fail(error, PathText(path.filename()) + ": " + why);
    return true;
}

} // namespace

fs::path SheetFilePath(const fs::path& folder, int sheet, const char* extension)
{
    return folder / (std::to_string(sheet) + extension);
}

const char* SheetFileExtension(SheetFileKind kind)
{
    switch (kind) {
    case SheetFileKind::Drawing:
        return ".svw";
    case SheetFileKind::Places:
        return ".tod";
    case SheetFileKind::Roads:
        break;
    }
    return ".tot";
}

bool ReadFileBytes(const fs::path& path, std::vector<std::uint8_t>& out, std::string* error,
                   std::uint64_t maxBytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return Fail(error, PathText(path) + ": cannot be opened");
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0)
        return Fail(error, PathText(path) + ": cannot be read");
    // The limit is tested before the buffer is resized, so an oversized file never causes a large
    // allocation.
    if (static_cast<std::uint64_t>(size) > maxBytes)
        return Fail(error, PathText(path) + ": larger than any sheet file can be");
    in.seekg(0, std::ios::beg);
    out.resize(static_cast<std::size_t>(size));
    // An empty file skips the read and succeeds with an empty `out`; refusing it is left to the
    // caller.
    if (size > 0 && !in.read(reinterpret_cast<char*>(out.data()), size))
        return Fail(error, PathText(path) + ": read failed");
    return true;
}

bool WriteFileAtomically(const fs::path& path, const std::vector<std::uint8_t>& bytes,
                         std::string* error)
{
    // Hidden, so that one left by a crash does not show among the folder's files; the sheet
    // store clears such leftovers by their ".part" ending.
    fs::path name = ".";
    // For a target "101.svw" the temporary name becomes ".101.svw.part".
    name += path.filename();
    name += ".part";
    // The temporary file sits in the target's own folder, which keeps the rename within one
    // directory instead of crossing to another file system, where it would fail.
    const fs::path temp = path.parent_path() / name;
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out)
            return Fail(error, PathText(temp) + ": cannot be created");
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        // Buffered bytes may fail only when they are pushed out. Flushing here makes that visible
        // in the stream state, whereas the destructor would close the stream without reporting it.
        out.flush();
        if (!out) {
            // Closed before the removal because Windows does not delete a file that is still open
            // this way. The removal's own error is ignored so that the write failure is what gets
            // reported.
            out.close();
            std::error_code ignored;
            fs::remove(temp, ignored);
            return Fail(error, PathText(temp) + ": write failed");
        }
    }
    // The stream's scope has ended, so the file is closed by now. The sync must precede the
    // rename, or the new name could reach the disk before the bytes do.
    if (!SyncToDisk(temp)) {
        std::error_code ignored;
        fs::remove(temp, ignored);
        return Fail(error, PathText(temp) + ": cannot be flushed to the disk");
    }
    std::error_code ec;
    fs::rename(temp, path, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(temp, ignored);
        return Fail(error, PathText(path) + ": " + ec.message());
    }
    return true;
}

bool WriteSheet(const fs::path& folder, const SheetContent& content, std::uint32_t version,
                const std::string& name, std::string* error)
{
    // The drawing's identity is the reference for the sheet; the places and roads must match it,
    // and it also names the files.
    const SheetIdentity id = content.drawing.id;
    for (SheetFileKind kind : kDataKinds) {
        const SheetIdentity& other = IdentityOf(content, kind);
        if (other.sheet != id.sheet || other.region != id.region)
            return Fail(error, "the three files of a sheet must carry the same sheet and region");
    }
    // The limit counts bytes, not characters: at three UTF-8 bytes per Chinese character, 85 of
    // them fill it.
    if (name.size() > kMaxSheetNameBytes)
        return Fail(error, "sheet name longer than 255 bytes");

    SheetManifest manifest;
    manifest.id = id;
    manifest.version = version;
    manifest.name = name;
    manifest.bounds = content.drawing.bounds;
    std::vector<std::uint8_t> encoded[3];
    // All three files are encoded and checked in memory before the folder is touched, so content
    // that cannot be encoded leaves an installed sheet as it was.
    for (SheetFileKind kind : kDataKinds) {
        auto& bytes = encoded[static_cast<int>(kind) - 1];
        std::string why;
        if (!EncodeKind(kind, content, bytes, &why))
            return Fail(error, std::string(SheetFileExtension(kind)) + ": " + why);
        SheetContent check;
        if (!DecodeKind(kind, bytes, check, &why))
            return Fail(error,
                        std::string(SheetFileExtension(kind)) + " would not read back: " + why);
        // Appending in kDataKinds order gives the manifest the kind order that CheckDataFile
        // indexes by.
        manifest.files.push_back({kind, bytes.size(), Crc32(bytes.data(), bytes.size())});
    }
    std::vector<std::uint8_t> manifestBytes;
    if (!EncodeSheetManifest(manifest, manifestBytes, error))
        return false;

    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec)
        return Fail(error, PathText(folder) + ": " + ec.message());
    for (SheetFileKind kind : kDataKinds)
        if (!WriteFileAtomically(SheetFilePath(folder, id.sheet, SheetFileExtension(kind)),
                                 encoded[static_cast<int>(kind) - 1], error))
            return false;
    // Each file is replaced atomically, but the set of four is not. With the manifest last, a new
    // manifest never appears before the data it describes.
    return WriteFileAtomically(SheetFilePath(folder, id.sheet, ".idx"), manifestBytes, error);
}

// On failure `content` and `manifest` may be partly filled, for instance with the drawing decoded
// and the places refused, so callers must not use them then.
bool ReadSheet(const fs::path& folder, int sheet, SheetContent& content, SheetManifest& manifest,
               bool verifyChecksums, std::string* error)
{
    if (!ReadManifest(SheetFilePath(folder, sheet, ".idx"), manifest, error))
        return false;
    // Ties the file name to the number stored inside. The data files are then compared with the
    // manifest, so all four agree with the requested sheet.
    if (manifest.id.sheet != sheet)
        return Fail(error, "manifest belongs to sheet " + std::to_string(manifest.id.sheet));
    for (SheetFileKind kind : kDataKinds)
        if (!CheckDataFile(SheetFilePath(folder, sheet, SheetFileExtension(kind)), kind, manifest,
                           verifyChecksums, content, error))
            return false;
    return true;
}

// Takes no expected sheet number, so a caller that wants a particular sheet has to compare
// `manifest.id` itself.
bool VerifySheetFiles(const fs::path (&paths)[4], SheetManifest& manifest, std::string* error)
{
    if (!ReadManifest(paths[3], manifest, error))
        return false;
    for (SheetFileKind kind : kDataKinds) {
        // Declared inside the loop so that each decoded file is freed before the next one is read.
        SheetContent scratch;
        if (!CheckDataFile(paths[static_cast<int>(kind) - 1], kind, manifest, true, scratch, error))
            return false;
    }
    return true;
}

} // namespace kelda
