#pragma once

#include <filesystem>
#include <optional>
#include <vector>

// One line of "map/version.conf": a sheet number and its version on the
// server.
struct VersionFileLine
{
    int sheet = 0;
    int version = 0;
};

std::filesystem::path VersionFilePath(const std::filesystem::path& programFolder);

// Reads the lines in file order, duplicates included. Lines are taken in
// pieces of at most 1023 characters; a piece shorter than 2 characters or
// without two numbers is skipped. Nothing when the file cannot be opened.
std::optional<std::vector<VersionFileLine>> ReadVersionFile(const std::filesystem::path& file);
