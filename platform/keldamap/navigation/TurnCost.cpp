/*
 * Sums at most one charge for the turn and one for meeting a bigger road: a left turn across one
 * costs 12000 + 8000 = 20000 ms.
 */
#include "keldamap/navigation/TurnCost.h"

#include "keldamap/navigation/TurnClassifier.h"

#include <cmath>

namespace kelda {

std::uint32_t TurnPenaltyMs(const TurnSituation& turn)
{
    std::uint32_t penalty = 0;
    // Comes before the left-turn test because -170 degrees would pass both; turning back costs
    // even where no junction is.
    if (turn.turnsBack || (turn.junction && std::fabs(turn.turn) >= kUTurnDegrees))
        penalty += kTurnPenalties.uTurnMs;
    else if (turn.junction && turn.turn <= -kStraightDegrees)
        penalty += kTurnPenalties.leftTurnMs;
    if (!turn.junction)
        return penalty;
    // A tie with either road is no crossing.
    if (BiggerRoad(turn.biggestOther, turn.in) && BiggerRoad(turn.biggestOther, turn.out))
        penalty += kTurnPenalties.crossBiggerMs;
    else if (BiggerRoad(turn.out, turn.in))
        penalty += kTurnPenalties.ontoBiggerMs;
    return penalty;
}

} // namespace kelda
