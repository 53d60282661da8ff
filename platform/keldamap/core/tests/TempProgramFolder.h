#pragma once

#include "sheet/testing/FixtureSheets.h"

#include <QString>
#include <filesystem>
#include <random>

// A program folder of its own for each test, with the two-region fixture store installed.
struct TempProgramFolder
{
    std::filesystem::path path;

    explicit TempProgramFolder(bool withSheets = true)
    {
        std::random_device rd;
        path = std::filesystem::temp_directory_path() / ("keldamap_" + std::to_string(rd()));
        std::filesystem::create_directories(path);
        if (withSheets)
            kelda::fixtures::WriteFixtureStore(path);
        else
            std::filesystem::create_directories(path / "map");
    }
    ~TempProgramFolder() { std::filesystem::remove_all(path); }

    QString folder() const { return QString::fromStdString(path.string()); }
    QString mapFolder() const { return QString::fromStdString((path / "map").string()); }
};
