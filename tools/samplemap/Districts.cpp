/*
 * Divides land among seats by nearest distance. VoronoiCells cuts the land's bounding box along
 * the line halfway to each neighbour and only then intersects the convex result with the land.
 * NearestSeat answers the same question for one point; both scale longitude at the seats' mean
 * latitude, so they must get the same seat list to agree.
 */
#include "Districts.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace samplemap {
namespace {

double MeanLatitude(const std::vector<Vec2>& seats)
{
    double s = 0;
    for (Vec2 p : seats)
        s += p.y;
    return seats.empty() ? 0 : s / double(seats.size());
}

} // namespace

std::vector<Polygon> VoronoiCells(const std::vector<Vec2>& seats, const Polygon& land)
{
    const LocalMetric metric(MeanLatitude(seats));
    const double kx = metric.metresPerDegreeX / metric.metresPerDegreeY;
    // Work in a plane where distances are true: x scaled by cos(latitude).
    auto toPlane = [&](Vec2 p) { return Vec2{p.x * kx, p.y}; };
    auto fromPlane = [&](Vec2 p) { return Vec2{p.x / kx, p.y}; };

    const Box box = BoundsOf(land);
    std::vector<Polygon> cells(seats.size());
    for (std::size_t i = 0; i < seats.size(); ++i) {
        const Vec2 si = toPlane(seats[i]);
        std::vector<std::size_t> order(seats.size());
        std::iota(order.begin(), order.end(), std::size_t(0));
        auto dist2 = [&](std::size_t j) {
            const Vec2 d = toPlane(seats[j]) - si;
            return Dot(d, d);
        };
        // Nearest first, so the loop below can stop at the first seat too far away; the index
        // settles ties.
        std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            const double da = dist2(a), db = dist2(b);
            return da < db || (da == db && a < b);
        });
        // The cell starts as the land's bounding box and loses every half-plane nearer to
        // another seat; seats farther than twice the cell's reach cannot cut it.
        Polygon cell{{toPlane({box.minX, box.minY}), toPlane({box.maxX, box.minY}),
                      toPlane({box.maxX, box.maxY}), toPlane({box.minX, box.maxY})}};
        for (std::size_t j : order) {
            if (j == i || cell.empty())
                continue;
            double reach2 = 0;
            for (Vec2 p : cell[0])
                reach2 = std::max(reach2, Dot(p - si, p - si));
            // With a reach of 1, a seat at 2.1 has its halfway line at 1.05, beyond the cell, and
            // all later seats are at least as far.
            if (dist2(j) > 4 * reach2)
                break;
            const Vec2 sj = toPlane(seats[j]);
            const Vec2 n = sj - si;
            const Vec2 mid = Lerp(si, sj, 0.5);
            // Seats at the same place have no halfway line between them; each gets the same cell.
            if (Dot(n, n) == 0)
                continue;
            cell = ClipByHalfPlane(cell, n.x, n.y, Dot(n, mid));
        }
        if (cell.empty())
            continue;
        Ring convex;
        for (Vec2 p : cell[0])
            convex.push_back(fromPlane(p));
        // ClipToConvex keeps what is left of each edge, so a clockwise cell would discard the land
        // inside it.
        if (SignedArea(convex) < 0)
            std::reverse(convex.begin(), convex.end());
        cells[i] = ClipToConvex(land, convex);
    }
    return cells;
}

// Ties go to the lower index; an empty list also gives 0.
std::size_t NearestSeat(const std::vector<Vec2>& seats, Vec2 p)
{
    const LocalMetric metric(MeanLatitude(seats));
    std::size_t best = 0;
    double bestDistance = 1e300;
    for (std::size_t i = 0; i < seats.size(); ++i) {
        const double d = metric.distance(seats[i], p);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

} // namespace samplemap
