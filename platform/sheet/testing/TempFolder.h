#pragma once

#include <filesystem>
#include <random>
#include <string>

namespace kelda::fixtures {

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
struct TempFolder
{
    std::filesystem::path path;

    explicit TempFolder(const std::string& prefix = "orvix_")
    {
        std::random_device rd;
        path = std::filesystem::temp_directory_path() / (prefix + std::to_string(rd()));
        std::filesystem::create_directories(path);
    }
    ~TempFolder() { std::filesystem::remove_all(path); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
};

} // namespace kelda::fixtures
