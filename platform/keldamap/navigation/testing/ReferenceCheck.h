#pragma once

// Routes random node pairs of one sheet with the router (plain, with landmarks and, unless told
// not to, on the contraction hierarchies) and with the independent reference search, and counts
// where they disagree on reachability or cost.

#include "sheet/SheetModel.h"

#include <cstdint>
#include <string>

namespace kelda::testing {

struct ReferenceComparison
{
    int compared = 0;
    int mismatches = 0;
    std::string firstMismatch; // the pair, preference and both costs of the first one
};

ReferenceComparison CompareWithReference(const RoadGraphSheet& sheet, int pairs, std::uint32_t seed,
                                         bool withHierarchy = true);

} // namespace kelda::testing
