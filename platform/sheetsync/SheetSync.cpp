/*
 * Keeps map sheets installed in numbered folders below one map folder, and answers queries about
 * them. Setting the folder comes first: it runs recovery, and until then the other operations find
 * nothing or fail. An import verifies the download, copies it beside the installed files, verifies
 * the copies, writes a marker and only then renames. Queries by sheet number use two lazily filled
 * snapshots, which are dropped when the folder is set or an import begins. A process-wide mutex
 * covers recovery and the import's file changes, but not an object's own members, so an object
 * should not be shared between threads.
 */
#include "sheetsync/SheetSync.h"

#include "sheet/SheetCodec.h"
#include "sheet/SheetDirectory.h"
#include "sheet/SheetFiles.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// An import copies the four files in as S.ext.new, writes the marker S.commit, renames the copies
// over the installed files and removes the marker. Whoever opens the store next finishes a
// marked import and throws away unmarked copies, so a crash leaves the old or the new sheet.
constexpr const char* kStagedSuffix = ".new";
constexpr const char* kCommitExtension = ".commit";
// Commit renames in this order, so the manifest arrives after the data files it describes.
constexpr const char* kExtensions[4] = {".svw", ".tod", ".tot", ".idx"};
// Stamps of the files when their checksums last matched the manifest.
constexpr const char* kCheckedExtension = ".chk";

// Imports and recovery rename files under one map folder; keep them apart within the process.
std::mutex& StoreMutex()
{
    // Created on first use, which keeps it independent of the order in which static objects are
    // initialised. It is not recursive: Recover, Commit and their helpers run with it held and
    // must not lock it again.
    static std::mutex m;
    return m;
}

std::string Utf8(const fs::path& p)
{
    const auto s = p.u8string(); // std::string before C++20, std::u8string after
    return std::string(s.begin(), s.end());
}

fs::path FromUtf8(const std::string& s)
{
    // A plain std::string would be read in the system's narrow encoding on Windows, which garbles
    // Chinese folder names.
    return fs::u8path(s);
}

// A non-negative decimal number of at most nine digits, the only names the store creates.
std::optional<int> NumberName(const std::string& text)
{
    // Nine digits at most reach 999999999, below INT_MAX where int has 32 bits, so no name can
    // overflow the value.
    if (text.empty() || text.size() > 9)
        return std::nullopt;
    int value = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character that does not fit and reports no error; "12a" would
    // pass as 12 without the pointer comparison.
    if (ec != std::errc() || ptr != text.data() + text.size())
        return std::nullopt;
    return value;
}

fs::path Staged(const fs::path& folder, int sheet, const char* ext)
{
    // += extends the file name, giving 101.svw.new, where /= would add a path level. Recover finds
    // these copies by their last extension. They lie in the target folder itself, so the later
    // rename needs no copying.
    fs::path p = kelda::SheetFilePath(folder, sheet, ext);
    p += kStagedSuffix;
    return p;
}

// Lists the subfolders whose names are numbers, in ascending order, because directory iteration
// promises no order of its own. A map folder that is missing or unreadable gives an empty list,
// not an error.
std::vector<std::pair<int, fs::path>> NumberedFolders(const fs::path& mapFolder)
{
    std::vector<std::pair<int, fs::path>> out;
    std::error_code ec;
    for (fs::directory_iterator it(mapFolder, ec), end; !ec && it != end; it.increment(ec)) {
        // Separate from ec, so that one entry that cannot be examined is skipped instead of ending
        // the whole listing.
        std::error_code typeError;
        if (!it->is_directory(typeError))
            continue;
        if (auto n = NumberName(Utf8(it->path().filename())))
            out.emplace_back(*n, it->path());
    }
    std::sort(out.begin(), out.end());
    return out;
}

void RemoveQuietly(const fs::path& p)
{
    std::error_code ignored;
    fs::remove(p, ignored);
}

void RemoveSheetFiles(const fs::path& folder, int sheet)
{
    // The manifest goes first: without it the sheet no longer counts as installed.
    RemoveQuietly(kelda::SheetFilePath(folder, sheet, ".idx"));
    for (const char* ext : kExtensions)
        RemoveQuietly(kelda::SheetFilePath(folder, sheet, ext));
    RemoveQuietly(kelda::SheetFilePath(folder, sheet, kCheckedExtension));
}

// Sizes and modification times of a sheet's four files, one line of text; empty when a file
// cannot be examined.
std::string FileStamps(const fs::path (&paths)[4])
{
    std::string stamps;
    for (const fs::path& p : paths) {
        std::error_code sizeError;
        std::error_code timeError;
        const auto size = fs::file_size(p, sizeError);
        const auto time = fs::last_write_time(p, timeError);
        if (sizeError || timeError)
            return {};
        stamps +=
            std::to_string(size) + ' ' + std::to_string(time.time_since_epoch().count()) + ' ';
    }
    stamps += '\n';
    return stamps;
}

// Clears the sheet from the other region folders, where a copy remains if a newer version carries
// a different region code. Call it only after Commit has succeeded; earlier it could delete the
// one usable copy.
void RemoveCopiesOutside(const fs::path& mapFolder, int sheet, int keepFolder)
{
    for (const auto& [number, folder] : NumberedFolders(mapFolder))
        if (number != keepFolder)
            RemoveSheetFiles(folder, sheet);
}

// Can be repeated after an interruption. If a crash came after .svw and .tod were renamed, the
// next run finds no staged copies of those two, skips them and renames .tot and .idx. A failed
// rename returns with the marker still in place.
bool Commit(const fs::path& folder, int sheet, std::string& why)
{
    for (const char* ext : kExtensions) {
        const fs::path staged = Staged(folder, sheet, ext);
        std::error_code ec;
        if (!fs::exists(staged, ec))
            continue; // renamed before an interruption
        fs::rename(staged, kelda::SheetFilePath(folder, sheet, ext), ec);
        if (ec) {
            why = Utf8(staged) + ": " + ec.message();
            return false;
        }
    }
    // The marker goes last. Without it, a crash between two renames would look like an unmarked
    // import, and Recover would delete the remaining copies, leaving files of two versions side by
    // side.
    RemoveQuietly(kelda::SheetFilePath(folder, sheet, kCommitExtension));
    return true;
}

// Finishes marked imports and drops everything an unfinished one left behind.
void Recover(const fs::path& mapFolder)
{
    for (const auto& [number, folder] : NumberedFolders(mapFolder)) {
        // The names are collected before anything is renamed or removed, since it is unspecified
        // whether a directory iterator notices such changes.
        std::vector<fs::path> entries;
        std::error_code ec;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
            entries.push_back(it->path());
        // Markers are handled before leftovers, because the second loop deletes staged copies and
        // those of a marked import have to be renamed first.
        for (const fs::path& p : entries) {
            if (p.extension() != kCommitExtension)
                continue;
            if (auto sheet = NumberName(Utf8(p.stem()))) {
                std::string ignored;
                if (Commit(folder, *sheet, ignored))
                    RemoveCopiesOutside(mapFolder, *sheet, number);
            }
        }
        for (const fs::path& p : entries) {
            const std::string ext = Utf8(p.extension());
            std::error_code exists;
            // The list predates the renames above, so a copy that Commit has moved may still be
            // named in it.
            if ((ext == kStagedSuffix || ext == ".part") && fs::exists(p, exists))
                RemoveQuietly(p);
        }
    }
}

struct InstalledFacts
{
    kelda::SheetManifest manifest;
    int folder = 0;
    fs::path folderPath;
    std::uint64_t bytes = 0;
};

// The sheet's manifest in `folder`, provided it is intact and the data files it lists are there
// with their listed sizes.
std::optional<InstalledFacts> ReadInstalled(const fs::path& folderPath, int folder, int sheet)
{
    std::vector<std::uint8_t> bytes;
    if (!kelda::ReadFileBytes(kelda::SheetFilePath(folderPath, sheet, ".idx"), bytes, nullptr,
                              1 << 16))
        return std::nullopt;
    InstalledFacts facts;
    if (!kelda::DecodeSheetManifest(bytes, facts.manifest) || facts.manifest.id.sheet != sheet)
        return std::nullopt;
    facts.folder = folder;
    facts.folderPath = folderPath;
    // Starts with the manifest's own size, and the loop adds the listed files: 200 + 1000 + 300 +
    // 500 gives 2000.
    facts.bytes = bytes.size();
    for (const auto& entry : facts.manifest.files) {
        std::error_code ec;
        const auto size = fs::file_size(
            kelda::SheetFilePath(folderPath, sheet, kelda::SheetFileExtension(entry.kind)), ec);
        if (ec || size != entry.size)
            return std::nullopt;
        facts.bytes += size;
    }
    return facts;
}

// long has 32 bits on Windows, where 3000000000 becomes 2147483647 instead of a negative number;
// with a 64-bit long that value passes unchanged.
long ClampToLong(std::uint64_t v)
{
    return v > static_cast<std::uint64_t>(LONG_MAX) ? LONG_MAX : static_cast<long>(v);
}

} // namespace

// Returns 0 so that callers can record the reason and leave in one statement.
int CKD_SheetSync::fail(std::string why)
{
    lastError_ = std::move(why);
    return 0;
}

// NOLINTNEXTLINE(performance-unnecessary-value-param): the published signature takes a copy.
int CKD_SheetSync::SetMapSheetDirectory(std::string programFolder)
{
    // Cleared before the checks, so after a failure the operations refuse to work instead of going
    // on with the previous folder.
    mapFolder_.clear();
    const fs::path folder = FromUtf8(programFolder);
    std::error_code ec;
    if (programFolder.empty() || !fs::is_directory(folder, ec))
        return fail("program folder does not exist: " + programFolder);
    // Joining as a path copes with or without a trailing separator. The "map" folder need not
    // exist yet: recovery then finds nothing, and the first import creates it.
    return SetMapFolder(Utf8(folder / "map"));
}

int CKD_SheetSync::SetMapFolder(std::string mapFolder)
{
    if (mapFolder.empty())
        return fail("no map folder given");
    mapFolder_ = std::move(mapFolder);
    lastError_.clear();
    // Both snapshots describe the previous folder.
    ForgetSnapshot();
    std::lock_guard<std::mutex> lock(StoreMutex());
    Recover(FromUtf8(mapFolder_));
    return 1;
}

// References and iterators obtained from Directory() or Installed() are invalid after this. A
// snapshot does not notice imports made through another object.
void CKD_SheetSync::ForgetSnapshot()
{
    directory_.reset();
    installed_.reset();
}

const std::map<int, std::pair<int, std::string>>& CKD_SheetSync::Directory()
{
    if (!directory_) {
        // Set before reading, so a missing or unreadable list is remembered as empty and not tried
        // again for each query.
        directory_.emplace();
        std::vector<kelda::SheetDirectoryEntry> entries;
        if (kelda::ReadSheetDirectory(FromUtf8(mapFolder_) / kelda::kSheetDirectoryFileName,
                                      entries))
            for (auto& entry : entries)
                directory_->emplace(entry.sheet,
                                    std::make_pair(entry.region, std::move(entry.name)));
    }
    return *directory_;
}

const std::map<int, InstalledMapSheet>& CKD_SheetSync::Installed()
{
    if (!installed_) {
        installed_.emplace();
        for (InstalledMapSheet& sheet : GetInstalledMapSheets())
            installed_->emplace(sheet.sheet, std::move(sheet));
    }
    return *installed_;
}

// The shipped directory wins over the manifest, and for a listed sheet the installed folders are
// not scanned at all. The manifest serves sheets that are installed but not listed.
int CKD_SheetSync::GetMapSheetInformationBasedDistrict(int sheet, long& region, std::string& name)
{
    if (mapFolder_.empty())
        return fail("no map folder set");
    const auto listed = Directory().find(sheet);
    if (listed != Directory().end()) {
        region = listed->second.first;
        name = listed->second.second;
        lastError_.clear();
        return 1;
    }
    const auto installed = Installed().find(sheet);
    if (installed != Installed().end()) {
        region = installed->second.region;
        name = installed->second.name;
        lastError_.clear();
        return 1;
    }
    return fail("sheet " + std::to_string(sheet) + " is unknown");
}

int CKD_SheetSync::GetMapSheetBasedDistrict(int sheet, long& region, long& version,
                                            long& installedBytes, long& folder, std::string& name,
                                            std::string& versionText)
{
    if (mapFolder_.empty())
        return fail("no map folder set");
    const auto found = Installed().find(sheet);
    if (found == Installed().end())
        return fail("sheet " + std::to_string(sheet) + " is not installed");
    const InstalledMapSheet& installed = found->second;
    region = installed.region;
    version = ClampToLong(installed.version);
    installedBytes = ClampToLong(installed.installedBytes);
    folder = installed.folder;
    name = installed.name;
    // Made from the unclamped number, so the text stays exact where the long has been cut to its
    // maximum.
    versionText = std::to_string(installed.version);
    lastError_.clear();
    return 1;
}

// Answers from the .chk record when the present stamps equal the remembered ones, without reading
// the sheet files; otherwise all four are checked in full. A data file of the wrong size already
// keeps the sheet out of Installed(), so that case is reported as not installed.
int CKD_SheetSync::VerifyMapSheet(int sheet)
{
    if (mapFolder_.empty())
        return fail("no map folder set");
    const auto found = Installed().find(sheet);
    if (found == Installed().end())
        return fail("sheet " + std::to_string(sheet) + " is not installed");
    const InstalledMapSheet& installed = found->second;
    const fs::path paths[4] = {FromUtf8(installed.svwPath), FromUtf8(installed.todPath),
                               FromUtf8(installed.totPath), FromUtf8(installed.idxPath)};
    const fs::path checked = kelda::SheetFilePath(paths[3].parent_path(), sheet, kCheckedExtension);
    // Taken before the files are read, to be compared with a second set after the check.
    const std::string stamps = FileStamps(paths);
    std::vector<std::uint8_t> remembered;
    if (!stamps.empty() && kelda::ReadFileBytes(checked, remembered, nullptr, 1024) &&
        std::string(remembered.begin(), remembered.end()) == stamps) {
        lastError_.clear();
        return 1;
    }
    // The outdated record goes before the check, so neither a failure nor an interruption leaves
    // it behind.
    RemoveQuietly(checked);
    kelda::SheetManifest manifest;
    std::string why;
    if (!kelda::VerifySheetFiles(paths, manifest, &why))
        return fail("sheet " + std::to_string(sheet) + " is damaged: " + why);
    // Only a remembered success saves work; a failure to remember it costs a check next time.
    if (!stamps.empty() && stamps == FileStamps(paths))
        kelda::WriteFileAtomically(checked, {stamps.begin(), stamps.end()});
    lastError_.clear();
    return 1;
}

// NOLINTNEXTLINE(performance-unnecessary-value-param): the published signature takes a copy.
int CKD_SheetSync::ImportMapData(std::string svwPath)
{
    if (mapFolder_.empty())
        return fail("no map folder set");
    // Dropped at the start, so each later way out leaves the next query to scan the folders
    // afresh.
    ForgetSnapshot();
    const fs::path svw = FromUtf8(svwPath);
    const auto sheet = NumberName(Utf8(svw.stem()));
    if (!sheet || svw.extension() != ".svw")
        return fail("not the .svw file of a numbered sheet: " + svwPath);

    const fs::path source = svw.parent_path();
    const fs::path downloaded[4] = {
        kelda::SheetFilePath(source, *sheet, ".svw"), kelda::SheetFilePath(source, *sheet, ".tod"),
        kelda::SheetFilePath(source, *sheet, ".tot"), kelda::SheetFilePath(source, *sheet, ".idx")};
    kelda::SheetManifest manifest;
    std::string why;
    if (!kelda::VerifySheetFiles(downloaded, manifest, &why))
        return fail("import refused: " + why);
    // Without this, a set of files renamed to another number would replace the wrong sheet.
    if (manifest.id.sheet != *sheet)
        return fail("import refused: the manifest belongs to sheet " +
                    std::to_string(manifest.id.sheet));
    // The region becomes the folder name, and NumberedFolders accepts nine digits at most: a sheet
    // stored under 1000000000 would never be found again.
    if (manifest.id.region <= 0 || manifest.id.region > 999999999)
        return fail("import refused: region code out of range");

    // Taken after the downloads were read, so that long check blocks nobody. It is held until the
    // end, because a Recover in another object would delete the copies as long as they are
    // unmarked.
    std::lock_guard<std::mutex> lock(StoreMutex());
    const fs::path map = FromUtf8(mapFolder_);
    const fs::path target = map / std::to_string(manifest.id.region);
    std::error_code ec;
    fs::create_directories(target, ec);
    if (ec)
        return fail(Utf8(target) + ": " + ec.message());

    fs::path staged[4];
    // Paths not reached yet are empty and skipped. Each one is set before its copy starts, so a
    // half-written file is removed as well.
    auto discardStaged = [&] {
        for (const fs::path& p : staged)
            if (!p.empty())
                RemoveQuietly(p);
    };
    for (int i = 0; i < 4; ++i) {
        staged[i] = Staged(target, *sheet, kExtensions[i]);
        fs::copy_file(downloaded[i], staged[i], fs::copy_options::overwrite_existing, ec);
        if (ec) {
            discardStaged();
            return fail(Utf8(staged[i]) + ": " + ec.message());
        }
    }
    // The copies are what gets installed: check them, not only the downloads.
    kelda::SheetManifest stagedManifest;
    if (!kelda::VerifySheetFiles(staged, stagedManifest, &why)) {
        discardStaged();
        return fail("import refused after copying: " + why);
    }

    const fs::path marker = kelda::SheetFilePath(target, *sheet, kCommitExtension);
    // The turning point: up to here a failure discards the copies and the installed sheet is
    // untouched, afterwards the import is only carried forward. The marker is empty because its
    // presence alone counts.
    if (!kelda::WriteFileAtomically(marker, {}, &why)) {
        discardStaged();
        return fail(why);
    }
    if (!Commit(target, *sheet, why))
        return fail(why); // the marker stays: the next SetMapSheetDirectory finishes the import
    RemoveCopiesOutside(map, *sheet, manifest.id.region);
    lastError_.clear();
    return 1;
}

// Scans the folders on each call and bypasses the snapshot. Unusable copies are passed over, so an
// intact older copy is reported in place of a damaged newer one.
std::vector<InstalledMapSheet> CKD_SheetSync::GetInstalledMapSheets() const
{
    std::map<int, InstalledFacts> found;
    if (mapFolder_.empty())
        return {};
    for (const auto& [number, folder] : NumberedFolders(FromUtf8(mapFolder_))) {
        std::error_code ec;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            if (it->path().extension() != ".idx")
                continue;
            const auto sheet = NumberName(Utf8(it->path().stem()));
            if (!sheet)
                continue;
            auto facts = ReadInstalled(folder, number, *sheet);
            if (!facts)
                continue;
            auto existing = found.find(*sheet);
            // The higher version wins: with version 7 in folder 1 and version 9 in folder 22,
            // folder 22 is reported. At equal versions the lower folder number stays, as the
            // folders come in ascending order.
            if (existing == found.end() ||
                facts->manifest.version > existing->second.manifest.version)
                found[*sheet] = std::move(*facts);
        }
    }
    std::vector<InstalledMapSheet> out;
    out.reserve(found.size());
    for (const auto& [sheet, facts] : found) {
        InstalledMapSheet s;
        s.sheet = sheet;
        s.folder = facts.folder;
        s.region = facts.manifest.id.region;
        s.version = facts.manifest.version;
        s.name = facts.manifest.name;
        s.svwPath = Utf8(kelda::SheetFilePath(facts.folderPath, sheet, ".svw"));
        s.todPath = Utf8(kelda::SheetFilePath(facts.folderPath, sheet, ".tod"));
        s.totPath = Utf8(kelda::SheetFilePath(facts.folderPath, sheet, ".tot"));
        s.idxPath = Utf8(kelda::SheetFilePath(facts.folderPath, sheet, ".idx"));
        s.installedBytes = facts.bytes;
        out.push_back(std::move(s));
    }
    return out;
}
