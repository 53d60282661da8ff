#pragma once

#include "sheet/testing/FixtureSheets.h"
#include "sheet/testing/TempFolder.h"

#include <QString>
#include <filesystem>

// A program folder of its own for each test, with the two-region fixture store installed.
struct TempProgramFolder : kelda::fixtures::TempFolder
{
    explicit TempProgramFolder(bool withSheets = true) : TempFolder("keldamap_")
    {
        if (withSheets)
            kelda::fixtures::WriteFixtureStore(path);
        else
            std::filesystem::create_directories(path / "map");
    }

    QString folder() const { return QString::fromStdString(path.string()); }
    QString mapFolder() const { return QString::fromStdString((path / "map").string()); }
};
