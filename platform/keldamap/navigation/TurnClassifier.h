#pragma once

// Which road-book turn code a junction of the route gets, from the shape of the junction.
//
// Angles are the change of compass bearing from the road in to the road out, measured over the
// first 20 m on each side of the junction: right positive, in (-180, 180].
//   under 25 degrees   straight on: no manoeuvre, unless another exit also runs within 45
//                      degrees of straight on (a fork: bear left or right of it, 3 / 4; not
//                      when the route keeps its road and takes the straighter branch) or the
//                      road's name changes (0, "straight on into ...")
//   25 to 60 degrees   bear left / right (3 / 4)
//   60 to 155 degrees  turn left / right (1 / 2)
//   155 degrees on     U-turn onto another road (5 to the left, 6 to the right)
//   back along the road it came on                           turn round (18)
// Under 60 degrees, moving between an expressway or national road and its side road gives 8
// (into the side road) or 7 (into the main road, also from any road onto the expressway).
// Where the junction offers no other exit and the road keeps its name, the road only bends:
// no manoeuvre, however sharp.

#include "sheet/SheetModel.h"

#include <string>
#include <vector>

namespace kelda {

constexpr double kStraightDegrees = 25;
constexpr double kTurnDegrees = 60;
constexpr double kUTurnDegrees = 155;
constexpr double kForkDegrees = 45;
// How far from the junction its roads' directions are measured.
constexpr double kJunctionArmMetres = 20;

constexpr int kNoManeuver = -1;

enum class RoadRole
{
    Ordinary,
    Main, // expressways and national roads
    Side, // their side roads
};
RoadRole RoleOf(FeatureClass roadClass, const std::string& name);

struct JunctionShape
{
    double turn = 0;                // the route's way out
    std::vector<double> otherExits; // every other way out the rules allow
    bool turnsBack = false;         // back along the road it came on
    RoadRole from = RoadRole::Ordinary;
    RoadRole to = RoadRole::Ordinary;
    bool intoMotorway = false;
    bool nameChanges = false;
};

// The turn code, or kNoManeuver where the driver needs no prompt.
int ClassifyJunction(const JunctionShape& junction);

} // namespace kelda
