#pragma once

#include <QString>

// The 32 province-level search regions in the order the search pages list
// them. A region's number (what the engine takes and returns) is its list
// position plus one; its district code is the one the map-sheet catalogue
// files it under. The catalogue also knows "全国" (the whole country), which
// has a district code but no region number and is never listed for search.
namespace RegionTable {

constexpr int kRegionCount = 32;
constexpr int kNationwideDistrictCode = 3241;

int RegionCount();

// Lookups by list position 0..31: empty text, or -1, outside it.
QString RegionLabel(int position);
int RegionNumber(int position);
int DistrictCode(int position);

// Lookups by region number 1..32: empty text, or -1, outside it.
QString LabelOfRegion(int regionNumber);
int DistrictCodeOfRegion(int regionNumber);
// Region number of a district code; -1 for "全国" and codes not in the table.
int RegionOfDistrict(int districtCode);

// Label of a map-sheet district code, "全国" included; empty text for a code
// not in the table.
QString DistrictLabel(int districtCode);

} // namespace RegionTable
