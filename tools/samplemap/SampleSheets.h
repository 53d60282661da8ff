#pragma once

// The sheets of the sample map: what each covers and how it is assembled from the source
// data, the national network, the city streets and the generated places.

#include "CityStreets.h"
#include "NationalRoads.h"
#include "Places.h"
#include "RoadNetwork.h"
#include "SourceData.h"
#include "Text.h"
#include "sheet/SheetFiles.h"

#include <optional>
#include <string>
#include <vector>

namespace samplemap {

struct SampleInputs
{
    SourceData data;
    PinyinInitials pinyin;
    std::vector<NationalRoad> national;
    std::vector<Landmark> landmarks;
};
bool LoadSampleInputs(const std::filesystem::path& dataFolder, SampleInputs& out,
                      std::string& error);

struct SheetSpec
{
    int sheet = 0;
    int regionCode = 0;                 // district code of the region (the store's folder number)
    std::string name;                   // display name
    std::uint32_t installedVersion = 0; // 0: not installed in the program folder
    std::uint32_t serverVersion = 1;
    // Detailed sheets only:
    int regionNumber = 0;
    std::string cityShort;
    std::string areaCode;
    std::string districtPrefix; // GB/T 2260 prefix of the city's districts
    std::optional<Box> clip;    // the sheet covers only this part of the region
    CitySpec city;
    bool overview() const { return regionCode == 3241; }
};

// The five sheets: the national overview, Beijing, Tianjin, Shanghai and Guangzhou.
std::vector<SheetSpec> SampleSheetPlan(const SourceData& data);

struct BuiltSheet
{
    kelda::SheetContent content;
    std::vector<Road> roads; // the joined road network as it went into the sheet
};

// `edition` 2 is the newer version published on the sample server: the same map with more
// places.
BuiltSheet BuildSheet(const SampleInputs& in, const SheetSpec& params, int edition);

} // namespace samplemap
