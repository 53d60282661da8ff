#pragma once

// Generated places of interest for every subcategory of the place-category tree, spread along
// the streets of a detailed city by category density, around township seats, at interchanges
// and expressway exits, with names, addresses, phone numbers and pinyin initials.

#include "Geometry.h"
#include "Random.h"
#include "RoadNetwork.h"
#include "SourceData.h"
#include "Text.h"
#include "sheet/SheetModel.h"

#include <set>
#include <string>
#include <vector>

namespace samplemap {

struct GeneratedPlace
{
    Vec2 point;
    kelda::PlaceKind kind = kelda::PlaceKind::PointOfInterest;
    std::uint8_t major = 0, sub = 0;
    int district = -1; // index into the sheet's cities
    std::uint16_t rank = 0;
    std::string name, address, phone;
};

struct Landmark
{
    std::string sheet; // "全国" or the city's short name
    std::uint8_t major = 0, sub = 0;
    std::string name;
    Vec2 point;
};
bool LoadLandmarks(const std::filesystem::path& file, std::vector<Landmark>& out,
                   std::string& error);

struct CityPlaceContext
{
    std::string cityShort; // 北京
    std::string cityFull;  // 北京市
    bool nationalCapital = false;
    std::string areaCode; // 010
    Vec2 centre;
    Polygon zone; // where the street lattice is
    std::vector<std::string> districtNames;
    std::vector<Vec2> districtSeats;
    std::vector<const Settlement*> townships; // outside the zone
    std::vector<Vec2> parks;
    std::vector<std::string> parkNames;
    const std::vector<Road>* roads = nullptr;
    const std::vector<Landmark>* landmarks = nullptr;
    std::vector<std::string> otherRegions; // labels of the other regions
};

class PlaceGenerator
{
public:
    PlaceGenerator(const SourceData& data, const PinyinInitials& pinyin);

    std::vector<GeneratedPlace> cityPlaces(const CityPlaceContext& ctx, const std::string& seed,
                                           int extra = 0) const;

    // Phone numbers: area code and a local number of 8 digits (3-digit codes) or 7.
    static std::string PhoneNumber(const std::string& areaCode, Random& rng);

private:
    const SourceData& data_;
    const PinyinInitials& pinyin_;
};

} // namespace samplemap
