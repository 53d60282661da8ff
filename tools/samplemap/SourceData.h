#pragma once

// The sample map's source data (data/samplemap/), read into plain records.

#include "Geometry.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace samplemap {

// One row of the region table: the 32 regions (number 1..32 in list order) and 全国 (number 0).
struct Region
{
    int number = 0;
    std::string label;
    int code = 0;        // map-sheet district code
    std::string gbCode;  // GB/T 2260 province code, two digits
    std::string capital; // capital's name without 市
    Vec2 capitalPoint;
    Polygon outline; // empty for 全国
    Box bounds;
};

enum class SettlementLevel
{
    Capital,      // PPLC
    RegionSeat,   // PPLA
    CitySeat,     // PPLA2
    CountySeat,   // PPLA3
    TownshipSeat, // PPLA4
    Populated     // PPL: a town or city GeoNames gives no seat role
};

struct Settlement
{
    long id = 0;
    std::string name;
    Vec2 point;
    SettlementLevel level = SettlementLevel::TownshipSeat;
    long population = 0;
    int region = 0; // region number found from the outlines, 0 outside them
};

struct Airport
{
    std::string iata;
    std::string nameEn;
    Vec2 point;
    bool large = false;
};

struct DistrictSeat
{
    int code = 0;
    std::string name;
    Vec2 seat;
};

// Land that is not in the region table (Hong Kong, Macao).
struct OtherLand
{
    std::string name;
    Polygon outline;
};

// Where a category's places go.
enum class PlaceSite
{
    Street,   // along any street of the city
    Arterial, // along arterials
    Centre,   // along streets within 4 km of the centre
    Seat,     // beside district seats
    Township, // beside township seats outside the city
    Interchange,
    ExpresswayExit,
    Expressway, // along expressways outside the city
    Park,
};

// One row of place_rules.tsv: how many places of a subcategory go where, and their names.
struct PlaceRule
{
    std::uint8_t major = 0, sub = 0;
    PlaceSite where = PlaceSite::Street;
    double perKm = 0;   // places per kilometre of city street
    double perTown = 0; // places per township seat
    int minimum = 0;
    std::uint16_t rank = 0;
    std::vector<std::string> templates; // tokens as listed in the file's head
    std::vector<std::string> brandCategories;
    std::vector<std::string> words;
    bool capitalOnly = false;
};

struct SourceData
{
    std::vector<Region> regions; // 32 regions then 全国, in table order
    std::vector<OtherLand> otherLand;
    std::vector<Polygon> foreignLand; // neighbouring countries' land, one polygon each
    std::vector<Settlement> settlements;
    std::vector<Airport> airports; // scheduled airports only
    std::vector<DistrictSeat> districts;
    std::map<int, std::vector<std::string>> streetNames;    // county code -> names in file order
    std::map<std::string, std::vector<std::string>> brands; // category -> names in file order
    std::map<std::string, std::string> airportNames;        // IATA -> Chinese name
    std::map<std::string, Vec2> cityPoints;                 // centres the settlements lack
    std::vector<PlaceRule> placeRules;                      // in the order they are applied

    const Region* regionByCode(int code) const;
    const Region& regionByNumber(int number) const;
    // The region whose outline holds the point, 0 when none does.
    int regionAt(Vec2 p) const;
    // A city by its name with or without 市: a seat or town of that name (the highest level
    // first), else an entry of city_points.tsv. False when neither knows it.
    bool findCity(const std::string& name, Vec2& point) const;
};

// Reads every file; false with a one-line reason when a file is missing or malformed.
bool LoadSourceData(const std::filesystem::path& folder, SourceData& out, std::string& error);

// The data files the builder reads, for the build's dependencies.
std::vector<std::string> SourceFileNames();

} // namespace samplemap
