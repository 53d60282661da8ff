#pragma once

// Counts of the drivable ways of an .osm.bz2 extract, read with expat alone, to check the
// importer against.

#include <cstddef>
#include <filesystem>
#include <string>

struct OsmXmlCounts
{
    std::size_t roads = 0;                 // drivable ways with two or more known nodes
    std::size_t motorwayToResidential = 0; // of them motorway … residential and living_street
    std::size_t routable = 0;              // no access=no/private for cars
    std::size_t oneWay = 0;
    std::size_t named = 0; // name:zh, name or ref
};

bool CountOsmXml(const std::filesystem::path& bz2File, OsmXmlCounts& out, std::string& error);
