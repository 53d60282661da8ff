#pragma once

// A generated road graph for tests and benchmarks: a jittered street grid with a few missing
// blocks, main roads every tenth line, expressways every fortieth, and one-way side streets.
// Deterministic for a seed.

#include "sheet/SheetModel.h"

#include <cstdint>

namespace kelda::testing {

RoadGraphSheet MakeGridGraph(int columns, int rows, double spacingM, std::uint32_t seed);

} // namespace kelda::testing
