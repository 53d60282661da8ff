/*
 * Walks the route's manoeuvres once, in order, and turns each into a display row.
 */
#include "keldamap/navigation/RoadBook.h"

#include <cmath>

namespace kelda {

std::vector<RoadBookRow> BuildRoadBook(const Route& route)
{
    std::vector<RoadBookRow> rows;
    if (route.empty())
        return rows;
    rows.push_back(
        {kTurnStraight, 0, QString::fromStdString(route.name(route.spans.front().name))});
    double last = 0;
    for (const Maneuver& m : route.maneuvers) {
        // Each gap is rounded on its own, so shown distances may not add up: 10.4 and 10.4 show 10
        // and 10, not 21.
        const double at = route.alongOf(m);
        rows.push_back({m.turnCode, static_cast<int>(std::lround(at - last)),
                        QString::fromStdString(route.name(m.name))});
        last = at;
    }
    return rows;
}

} // namespace kelda
