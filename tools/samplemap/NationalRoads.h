#pragma once

// The national network: expressways and national roads along real corridors between the
// capitals and cities, and provincial roads between neighbouring city seats. Generated once for
// the whole country and split where it crosses a region's outline, so the overview and every
// detailed sheet draw the same lines and neighbouring sheets meet at the same points.

#include "Geometry.h"
#include "SourceData.h"
#include "sheet/SheetModel.h"

#include <string>
#include <vector>

namespace samplemap {

struct NationalRoad
{
    kelda::FeatureClass cls = kelda::FeatureClass::Trunk;
    std::string name;
    int grade = 1;
    std::vector<Vec2> points;
    std::vector<int> segmentRegion; // region number of each segment, 0 outside every region
    bool startsAtBorder = false;    // the first or last point is where the road leaves the
    bool endsAtBorder = false;      // region (set by NationalRoadsIn)
};

// Corridors from expressways.tsv; false with a reason when a city cannot be found.
bool BuildNationalRoads(const std::filesystem::path& dataFolder, const SourceData& data,
                        std::vector<NationalRoad>& out, std::string& error);

// The parts of the network inside one region: maximal runs of its segments.
std::vector<NationalRoad> NationalRoadsIn(const std::vector<NationalRoad>& roads, int region);

} // namespace samplemap
