#pragma once

// Places of the one-key navigation kinds near a point, from the loaded sheets.
//
//   kind 0 hospital            category 8 医疗保健, subcategory 1 医院
//   kind 1 fuel station        category 3 交通服务, subcategory 2 加油(气)站
//   kind 2 parking             category 3 交通服务, subcategory 1 停车场
//   kind 3 expressway entrance category 3 交通服务, subcategory 13 高速公路出入口
//   kind 4 supermarket         category 4 工商企业, subcategory 8 超市、自选商场

#include "sheet/SheetModel.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace kelda {

class MapData;

struct PlaceCategory
{
    std::uint8_t major = 0;
    std::uint8_t sub = 0;
    const char* words = ""; // how prompts name the kind
};

// False for a kind outside 0..4.
bool OneKeyCategory(int kind, PlaceCategory& out);

struct PlaceCandidate
{
    GeoPoint position;
    QString name;
    double distanceM = 0;
};

// Up to `count` places of the category within `maxMetres`, nearest first.
std::vector<PlaceCandidate> NearestPlaces(const MapData& map, const PlaceCategory& category,
                                          GeoPoint from, std::size_t count, double maxMetres);

} // namespace kelda
