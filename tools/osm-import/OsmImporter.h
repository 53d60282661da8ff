#pragma once

// Reads an OpenStreetMap extract (.osm, .osm.bz2, .osm.pbf) into the content of one detailed
// map sheet: roads with their road graph, areas, named places with search categories and the
// sheet's region and district.

#include "PlaceCategories.h"
#include "sheet/SheetFiles.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace osmimport {

struct ImportOptions
{
    std::filesystem::path input;
    int sheet = 0;
    int regionCode = 1;       // district code of the region, the store's folder (1: 北京市)
    int regionNumber = 1;     // search region 1..32
    int districtCode = 0;     // administrative code of the district; 0 when not known
    std::string districtName; // empty: the name of a district boundary in the extract
    const PlaceCategories* categories = nullptr;
    // A problem with one object (the import goes on); a progress line.
    std::function<void(const std::string&)> problem;
    std::function<void(const std::string&)> progress;
    std::uint64_t progressEvery = 1000000; // objects between progress lines
};

struct ImportCounts
{
    std::uint64_t nodes = 0, ways = 0, relations = 0;
    std::uint64_t roads = 0;         // drivable ways imported
    std::uint64_t routableRoads = 0; // of them, entered in the road graph
    std::uint64_t oneWayRoads = 0;
    std::uint64_t namedRoads = 0;
    std::uint64_t areas = 0;
    std::uint64_t places = 0;
    std::uint64_t problems = 0;
    std::uint64_t objects() const { return nodes + ways + relations; }
};

struct ImportResult
{
    kelda::SheetContent content;
    ImportCounts counts;
    std::string districtName; // as the sheet's city record carries it
};

// False with `error` when the file cannot be read at all (missing, truncated, not OSM data,
// no objects); bad single objects are reported through options.problem and left out.
bool ImportOsm(const ImportOptions& options, ImportResult& result, std::string& error);

} // namespace osmimport
