#pragma once

// How OpenStreetMap tags of a way become a road of the engine: class, direction, speed,
// flags, name and whether cars may use it.

#include "sheet/SheetModel.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>

namespace osmimport {

// Looks up a tag value; nullptr when the object lacks the tag.
using TagLookup = std::function<const char*(const char* key)>;

struct RoadTags
{
    kelda::FeatureClass cls = kelda::FeatureClass::Residential;
    std::uint8_t flags = 0; // kelda::FeatureFlag
    std::uint16_t speedKmh = 0;
    bool routable = true; // false: drawn only (no entry, private)
    std::string name;     // name:zh, else name; with the ref in brackets when both exist
};

// True when the value is one of `any`; false for nullptr (no such tag).
bool Is(const char* value, std::initializer_list<const char*> any);

// nullopt for a way that is not a drivable road (footway, rail, ...).
std::optional<RoadTags> ReadRoadTags(const TagLookup& tag);

// The road class of a highway value; nullopt when cars do not drive on it.
std::optional<kelda::FeatureClass> RoadClassOf(const std::string& highway);
// A maxspeed value in km/h ("60", "40 mph", "50 km/h"); 0 when it is not a plain speed.
std::uint16_t ParseMaxSpeed(const std::string& value);
// Speed limits on Chinese roads where no maxspeed is tagged.
std::uint16_t DefaultSpeedKmh(const std::string& highway);

} // namespace osmimport
