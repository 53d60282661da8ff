#pragma once

// District areas generated from real seat points: the Voronoi cell of each seat among its
// neighbours, clipped to the land it belongs to.

#include "Geometry.h"

#include <vector>

namespace samplemap {

// cells[i] is the part of `land` nearer to seats[i] than to any other seat (distances in the
// local metric of the seats' mean latitude). Seats outside `land` get empty cells.
std::vector<Polygon> VoronoiCells(const std::vector<Vec2>& seats, const Polygon& land);

// Index of the nearest seat in the same metric.
std::size_t NearestSeat(const std::vector<Vec2>& seats, Vec2 p);

} // namespace samplemap
