#pragma once

// Small hand-made sheets for tests: two regions side by side, each one sheet with a road grid,
// water, a district, a city and a few places.
//
//   sheet 101, region code 1 (北京市, region number 1):  lon 116.0 .. 116.5, lat 39.5 .. 40.0
//   sheet 202, region code 22 (天津市, region number 3): lon 116.5 .. 117.0, lat 39.5 .. 40.0

#include "sheet/SheetBuilder.h"

#include <filesystem>

namespace kelda::fixtures {

struct FixtureRegion
{
    int sheet;
    int regionCode;
    std::uint8_t regionNumber;
    const char* regionName;
    const char* cityName;
    double west, south, east, north;
};

constexpr FixtureRegion kFixtureBeijing{101, 1, 1, "北京市", "东城区", 116.0, 39.5, 116.5, 40.0};
constexpr FixtureRegion kFixtureTianjin{202, 22, 3, "天津市", "和平区", 116.5, 39.5, 117.0, 40.0};

// The builder of one fixture sheet; `gridLines` roads in each direction.
SheetBuilder MakeFixtureSheet(const FixtureRegion& region, int gridLines = 6);

// Writes both sheets into programFolder/map/<region code>/ with the given versions, and
// map/sheets.lst listing them plus sheet 303 (region 3243, not installed).
void WriteFixtureStore(const std::filesystem::path& programFolder, std::uint32_t beijingVersion = 1,
                       std::uint32_t tianjinVersion = 1);

} // namespace kelda::fixtures
