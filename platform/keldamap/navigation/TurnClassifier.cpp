/*
 * Turns the shape of a junction into the manoeuvre to announce, from the signed turn angle
 * (negative is left), the roles of the roads before and after it, and the other exits. The first
 * test that matches wins, so their order is part of the result.
 */
#include "keldamap/navigation/TurnClassifier.h"

#include "keldamap/navigation/Route.h"

#include <cmath>

namespace kelda {

RoadRole RoleOf(FeatureClass roadClass, const std::string& name)
{
    static const std::string sideSuffix = "辅路";
    // A name that is nothing but the suffix does not count.
    if (roadClass == FeatureClass::Service ||
        (name.size() > sideSuffix.size() &&
         name.compare(name.size() - sideSuffix.size(), sideSuffix.size(), sideSuffix) == 0))
        return RoadRole::Side;
    if (roadClass == FeatureClass::Motorway || roadClass == FeatureClass::Trunk)
        return RoadRole::Main;
    return RoadRole::Ordinary;
}

int ClassifyJunction(const JunctionShape& j)
{
    if (j.turnsBack)
        return kTurnTurnRound;
    // With nowhere else to go, even a sharp bend is no manoeuvre.
    if (j.otherExits.empty() && !j.nameChanges)
        return kNoManeuver;
    const double angle = std::fabs(j.turn);
    const bool left = j.turn < 0;
    // A turn of exactly 180 counts as left.
    if (angle >= kUTurnDegrees)
        return j.turn > 0 && j.turn < 180 ? kTurnUTurnRight : kTurnUTurnLeft;
    // Changes of role outrank slight turns but not full ones.
    if (angle < kTurnDegrees) {
        if (j.to == RoadRole::Side && j.from != RoadRole::Side)
            return kTurnEnterSideRoad;
        if ((j.from == RoadRole::Side && j.to == RoadRole::Main) ||
            (j.intoMotorway && j.from != RoadRole::Main))
            return kTurnEnterMainRoad;
    }
    if (angle >= kTurnDegrees)
        return left ? kTurnLeft : kTurnRight;
    if (angle >= kStraightDegrees)
        return left ? kTurnSlightLeft : kTurnSlightRight;
    // A fork: say which branch, unless the route keeps to the road it is on and its straighter
    // branch (an exit leaving an expressway needs no prompt for staying on).
    for (double other : j.otherExits)
        if (std::fabs(other) < kForkDegrees && (j.nameChanges || angle > std::fabs(other)))
            return j.turn < other ? kTurnSlightLeft : kTurnSlightRight;
    // Going straight on is worth a prompt only under a new name.
    return j.nameChanges ? kTurnStraight : kNoManeuver;
}

} // namespace kelda
