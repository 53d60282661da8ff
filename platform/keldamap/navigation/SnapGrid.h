#pragma once

// A grid over the road edges of one sheet for snapping points onto roads: each cell lists the
// edges whose geometry passes through it. Cells are sized to the sheet's extent and number of
// segments (a few segments a cell), so that a sheet of a city and one of a country answer alike.

#include "sheet/GeoMath.h"
#include "sheet/SheetModel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace kelda {

class SnapGrid
{
public:
    // A polyline's points, one by one: the grid asks for edge `edge`'s geometry this way.
    using Geometry = std::function<void(std::uint32_t edge, std::vector<GeoPoint>& points)>;

    // Indexes the edges [firstEdge, lastEdge).
    void build(std::uint32_t firstEdge, std::uint32_t lastEdge, const Geometry& geometry);

    bool empty() const { return columns_ == 0; }
    const GeoBox& box() const { return box_; }

    // Calls visit(edge) for the edges of the cells around `p`, ring by ring outwards, until the
    // cells left lie farther than `*within` metres (read again after every ring, so the caller
    // may narrow it as it finds nearer roads). An edge may be visited more than once.
    template <typename Visit> void visitAround(GeoPoint p, const double* within, Visit visit) const;

    std::size_t memoryBytes() const;

private:
    static constexpr double kMetresPerUnit = kEarthMeanRadiusMetres * kPi / 180.0 / kUnitsPerDegree;

    GeoBox box_;
    std::int32_t cellUnits_ = 1;
    std::int32_t columns_ = 0, rows_ = 0;
    std::vector<std::uint32_t> firstInCell_;
    std::vector<std::uint32_t> cellEdges_;
};

template <typename Visit>
void SnapGrid::visitAround(GeoPoint p, const double* within, Visit visit) const
{
    if (columns_ == 0)
        return;
    const double cosLat = std::cos(UnitsToDegrees(p.lat) * kPi / 180.0);
    const double cellMetres = cellUnits_ * kMetresPerUnit * std::max(cosLat, 0.05);
    const auto cx =
        static_cast<std::int64_t>(std::floor((double(p.lon) - box_.minLon) / cellUnits_));
    const auto cy =
        static_cast<std::int64_t>(std::floor((double(p.lat) - box_.minLat) / cellUnits_));
    // The first ring that reaches into the grid, and the last that still holds cells of it.
    const std::int64_t inside =
        std::max<std::int64_t>({0, -cx, cx - (columns_ - 1), -cy, cy - (rows_ - 1)});
    const std::int64_t outside =
        std::max<std::int64_t>({cx, columns_ - 1 - cx, cy, rows_ - 1 - cy, 0});
    for (std::int64_t r = inside; r <= outside; ++r) {
        const double reach = double(r - 1) * cellMetres; // nothing unvisited lies nearer
        if (reach > *within)
            break;
        for (std::int64_t y = std::max<std::int64_t>(cy - r, 0);
             y <= std::min<std::int64_t>(cy + r, rows_ - 1); ++y) {
            const bool edgeRow = y == cy - r || y == cy + r;
            const std::int64_t step = edgeRow || r == 0 ? 1 : 2 * r;
            for (std::int64_t x = cx - r; x <= cx + r; x += step) {
                if (x < 0 || x >= columns_)
                    continue;
                const std::size_t c = std::size_t(y) * std::size_t(columns_) + std::size_t(x);
                for (std::uint32_t i = firstInCell_[c]; i < firstInCell_[c + 1]; ++i)
                    visit(cellEdges_[i]);
            }
        }
    }
}

} // namespace kelda
