#pragma once

// What a junction costs a fastest route beyond the time on the roads. Traffic keeps to the
// right, so turning left crosses the oncoming lanes; the values are fixed times that make a
// route through side streets with many turns dearer than staying on the main road.

#include "sheet/SheetModel.h"

#include <cstdint>

namespace kelda {

struct TurnPenalties
{
    std::uint32_t uTurnMs;       // turning round waits for both directions to clear
    std::uint32_t leftTurnMs;    // waits for a gap in the oncoming traffic or a left-turn phase
    std::uint32_t crossBiggerMs; // waits at the lights or for a gap to cross a bigger road
    std::uint32_t ontoBiggerMs;  // waits for a gap to join a bigger road's faster traffic
};
constexpr TurnPenalties kTurnPenalties{30000, 12000, 8000, 4000};

// One way through a node: the change of bearing from the road in to the road out (right
// positive, in (-180, 180]), measured over kJunctionArmMetres on each side.
struct TurnSituation
{
    double turn = 0;
    bool turnsBack = false; // back along the edge it came on
    bool junction = false;  // three or more roads meet; elsewhere the road only bends
    FeatureClass in = FeatureClass::Residential;
    FeatureClass out = FeatureClass::Residential;
    // The biggest of the node's other roads; Ferry (the smallest) where there are none.
    FeatureClass biggestOther = FeatureClass::Ferry;
};

// The penalty in milliseconds; never negative, so that lower bounds on road time stay valid.
std::uint32_t TurnPenaltyMs(const TurnSituation& turn);

// Of two road classes, whether `a` is the bigger road.
inline bool BiggerRoad(FeatureClass a, FeatureClass b)
{
    return static_cast<std::uint8_t>(a) < static_cast<std::uint8_t>(b);
}

} // namespace kelda
