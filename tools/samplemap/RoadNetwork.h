#pragma once

// The roads of one sheet before they go to the sheet writer: polylines in sheet units with
// their class, name and junction grade, joined where they cross.

#include "sheet/SheetModel.h"

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

namespace samplemap {

// Which crossings are junctions: roads of grade 0 (local streets) pass under or over roads of
// grade 2 and 3 (city expressway rings, expressways); every other crossing is a junction, so
// expressways meet each other, rings and arterials at interchanges.
enum JunctionGrade : int
{
    kLocal = 0,
    kArterial = 1,
    kLimitedAccess = 2,
    kExpressway = 3,
};

struct Road
{
    kelda::FeatureClass cls = kelda::FeatureClass::Residential;
    std::vector<kelda::GeoPoint> points;
    std::string name;
    std::uint8_t flags = 0;     // kelda::FeatureFlag
    std::uint16_t speedKmh = 0; // 0: the class's usual speed
    int grade = kLocal;
};

bool MayJoin(const Road& a, const Road& b);

// Inserts the crossing point of every two segments that may join into both polylines, so the
// sheet writer makes a node there. `cellUnits` is the size of the spatial grid used to find
// candidate pairs.
void JoinCrossings(std::vector<Road>& roads, std::int32_t cellUnits);

// Node-level view of the roads: points shared by roads are nodes.
struct RoadGraph
{
    std::vector<kelda::GeoPoint> nodes;
    struct Arc
    {
        std::uint32_t from, to;
        std::uint32_t road;
        std::uint32_t first, last; // point indexes in the road, first < last
        bool forward, backward;    // travel allowed from -> to, to -> from
    };
    std::vector<Arc> arcs; // one per stretch between two nodes
};
RoadGraph GraphOf(const std::vector<Road>& roads);

// Keeps the roads of the largest connected part (ignoring one-way rules) and of the parts that
// reach one of the `borderPoints` (they go on in a neighbouring sheet), and drops the rest;
// returns how many were dropped. Points are keyed (lon << 32) | lat, in sheet units.
std::size_t KeepLargestComponent(std::vector<Road>& roads,
                                 const std::unordered_set<std::uint64_t>& borderPoints = {});

} // namespace samplemap
