/*
 * Reads the version file line by line into pairs of numbers and drops lines that do not yield
 * both. The file must be a regular one, so a folder of that name counts as missing.
 */
#include "mapupdate/VersionFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

namespace {

constexpr int kLineBufferSize = 1024;

// One 32-bit decimal number after optional white space, as "%d" reads it;
// a number out of range is refused rather than wrapped.
bool ReadNumber(const char*& text, int& value)
{
    char* end = nullptr;
    errno = 0;
    const long number = std::strtol(text, &end, 10);
    // strtol leaves end at the start when it finds no digits. The int limits matter where long is
    // wider than int.
    if (end == text || errno == ERANGE || number < std::numeric_limits<int>::min() ||
        number > std::numeric_limits<int>::max())
        return false;
    value = static_cast<int>(number);
    // Moves the caller's cursor on, so in "101 3" the second call starts at " 3".
    text = end;
    return true;
}

} // namespace

std::filesystem::path VersionFilePath(const std::filesystem::path& programFolder)
{
    return programFolder / "map" / "version.conf";
}

std::optional<std::vector<VersionFileLine>> ReadVersionFile(const std::filesystem::path& file)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error))
        return std::nullopt;
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(file.c_str(), "r"),
                                                             &std::fclose);
    if (!in)
        return std::nullopt;
    std::vector<VersionFileLine> lines;
    char buffer[kLineBufferSize];
    while (std::fgets(buffer, sizeof buffer, in.get()) != nullptr) {
        if (std::strlen(buffer) < 2)
            continue;
        const char* cursor = buffer;
        VersionFileLine line;
        // Text after the second number is ignored.
        if (ReadNumber(cursor, line.sheet) && ReadNumber(cursor, line.version))
            lines.push_back(line);
    }
    return lines;
}
