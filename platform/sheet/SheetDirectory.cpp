/*
 * Reads and writes the list of sheets as text, one line each with sheet number, region and name
 * separated by tabs. Parsing never fails as a whole: malformed lines are dropped and counted,
 * while the file functions report only read or write errors.
 */
#include "sheet/SheetDirectory.h"

#include "sheet/SheetCodec.h"
#include "sheet/SheetFiles.h"

#include <charconv>
#include <unordered_set>

namespace kelda {
namespace {

constexpr std::size_t kMaxLineBytes = 1023;
constexpr std::uint64_t kMaxDirectoryBytes = 8u << 20;

// The whole field must be a number from 0 up to the int limit: "12a", "-3" and an overflowing
// value all fail.
bool ParseNumber(const std::string& field, int& out)
{
    if (field.empty())
        return false;
    const char* end = field.data() + field.size();
    auto [ptr, ec] = std::from_chars(field.data(), end, out);
    return ec == std::errc() && ptr == end && out >= 0;
}

} // namespace

std::vector<SheetDirectoryEntry> ParseSheetDirectory(const std::string& text, int* skipped)
{
    std::vector<SheetDirectoryEntry> entries;
    std::unordered_set<int> seen;
    int bad = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        const std::size_t tab1 = line.find('\t');
        // Without a first tab the search is skipped, since npos + 1 would wrap to 0.
        const std::size_t tab2 = tab1 == std::string::npos ? tab1 : line.find('\t', tab1 + 1);
        SheetDirectoryEntry e;
        // For "1042", "7" and a name, the tabs are at 4 and 6, so the region is the 1 character
        // from 5.
        if (line.size() > kMaxLineBytes || tab2 == std::string::npos ||
            !ParseNumber(line.substr(0, tab1), e.sheet) ||
            !ParseNumber(line.substr(tab1 + 1, tab2 - tab1 - 1), e.region)) {
            ++bad;
            continue;
        }
        e.name = line.substr(tab2 + 1);
        if (e.name.size() > kMaxSheetNameBytes) {
            ++bad;
            continue;
        }
        // The first line for a sheet wins; later ones are ignored without being counted as bad.
        if (seen.insert(e.sheet).second)
            entries.push_back(std::move(e));
    }
    if (skipped)
        *skipped = bad;
    return entries;
}

std::string FormatSheetDirectory(const std::vector<SheetDirectoryEntry>& entries)
{
    // The leading # makes the parser skip this line.
    std::string text = "# sheet\tregion\tname\n";
    for (const auto& e : entries) {
        std::string name = e.name;
        // A tab or line break in a name would otherwise disturb the line format.
        for (char& c : name)
            if (c == '\t' || c == '\n' || c == '\r')
                c = ' ';
        text += std::to_string(e.sheet) + '\t' + std::to_string(e.region) + '\t' + name + '\n';
    }
    return text;
}

bool ReadSheetDirectory(const std::filesystem::path& path, std::vector<SheetDirectoryEntry>& out,
                        std::string* error)
{
    std::vector<std::uint8_t> bytes;
    if (!ReadFileBytes(path, bytes, error, kMaxDirectoryBytes))
        return false;
    out = ParseSheetDirectory(std::string(bytes.begin(), bytes.end()));
    return true;
}

bool WriteSheetDirectory(const std::filesystem::path& path,
                         const std::vector<SheetDirectoryEntry>& entries, std::string* error)
{
    const std::string text = FormatSheetDirectory(entries);
    return WriteFileAtomically(path, std::vector<std::uint8_t>(text.begin(), text.end()), error);
}

} // namespace kelda
