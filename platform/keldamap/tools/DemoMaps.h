#pragma once

// Generated map sheets for the benchmarks and the screenshots: a dense city and a country of
// 32 regions. Deterministic for a given seed. They are test data, not a map of any real place.

#include "sheet/SheetBuilder.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kelda::demo {

struct CityOptions
{
    int sheet = 1;
    int regionCode = 1;
    std::uint8_t regionNumber = 1;
    double centreLon = 116.40;
    double centreLat = 39.90;
    double widthKm = 12;
    double heightKm = 8;
    double streetSpacingM = 60; // the residential grid
    double jitterM = 3;         // how far junctions stray from a straight grid
    int places = 6000;
    std::uint32_t seed = 1;
};

// A city: land, urban area, a river with a lake, parks, campuses, buildings near the centre,
// an expressway ring, arterial, main and side streets, a residential grid, a railway and a
// subway line, districts with their seats, and places of interest of every category.
SheetBuilder MakeCity(const CityOptions& options);

// A country of 32 regions over 73..135 E, 18..53 N, one sheet per region: region outlines and
// borders, cities and counties, expressways and national roads between them, rivers.
std::vector<SheetBuilder> MakeCountry(std::uint32_t seed = 7);

struct StoreSheet
{
    const SheetBuilder* builder;
    std::string name;
    std::uint32_t version = 1;
};

// Writes the sheets into programFolder/map/<region code>/ and lists them in map/sheets.lst;
// false with a reason when a sheet cannot be written.
bool WriteStore(const std::filesystem::path& programFolder, const std::vector<StoreSheet>& sheets,
                std::string* error = nullptr);

} // namespace kelda::demo
