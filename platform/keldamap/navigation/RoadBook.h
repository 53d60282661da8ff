#pragma once

// The trip road book of a route: a first row for the road it sets out on, then one row per
// manoeuvre with its turn code, the metres driven since the row before, and the road it leads
// onto (the stop's label for via points and the destination).

#include "keldamap/navigation/Route.h"

#include <QString>
#include <vector>

namespace kelda {

struct RoadBookRow
{
    int turnCode = kTurnStraight;
    int distanceM = 0;
    QString name;
};

std::vector<RoadBookRow> BuildRoadBook(const Route& route);

} // namespace kelda
