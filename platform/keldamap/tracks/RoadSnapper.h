#pragma once

// Moves recorded positions onto the road network of the loaded sheets: a point within
// kSnapMetres of a road goes to the nearest point of the nearest road, others stay as they are.

#include "sheet/SheetModel.h"

#include <cstdint>
#include <vector>

namespace kelda {

class MapData;

class RoadSnapper
{
public:
    static constexpr double kSnapMetres = 30;

    // Indexes the road graphs of `data`; the snapper keeps its own copy of the segments.
    void build(const MapData& data);
    // The generation of the map data it was built from (MapData::generation()).
    std::uint64_t generation() const { return generation_; }
    bool built() const { return built_; }

    // False, leaving the point, when no road is near enough.
    bool snap(double& lon, double& lat) const;

private:
    struct Segment
    {
        GeoPoint a, b;
    };

    std::vector<Segment> segments_;
    std::vector<std::uint64_t> cellKeys_; // sorted, one per (cell, segment)
    std::vector<std::uint32_t> cellSegments_;
    std::uint64_t generation_ = 0;
    bool built_ = false;
};

} // namespace kelda
