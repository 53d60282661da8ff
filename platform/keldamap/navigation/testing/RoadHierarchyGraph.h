#pragma once

// A generated road graph shaped like a region's real roads, for tests and benchmarks: dense
// local streets on a jittered grid with missing links, one-way streets and dead-end spurs; main
// roads (provincial every 8th line, national every 32nd) through the same junctions; and a sparse
// expressway network above them, each expressway a pair of one-way carriageways with long edges
// between interchanges, reached only by ramps there. Deterministic for a seed.

#include "sheet/SheetModel.h"

#include <cstddef>
#include <cstdint>

namespace kelda::testing {

// About `edges` edges (within a few per cent).
RoadGraphSheet MakeRoadHierarchyGraph(std::size_t edges, std::uint32_t seed);

} // namespace kelda::testing
