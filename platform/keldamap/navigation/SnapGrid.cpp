/*
 * Builds the grid in three passes over the edges: the first finds the box and the number of
 * segments, which set the cell size, the second counts the entries of each cell, and the third
 * writes them into one flat array. The geometry callback is asked again in every pass and must
 * replace the vector's contents with the same points each time, or the last pass would write
 * outside the room counted.
 */
#include "keldamap/navigation/SnapGrid.h"

#include "keldamap/navigation/HeapBytes.h"

#include <limits>

namespace kelda {
namespace {

// Cells aim at this many segments each, and are no smaller than about 100 m.
constexpr double kSegmentsPerCell = 4;
constexpr std::int32_t kMinCellUnits = 300;

} // namespace

std::size_t SnapGrid::memoryBytes() const
{
    return HeapBytes(firstInCell_) + HeapBytes(cellEdges_);
}

void SnapGrid::build(std::uint32_t firstEdge, std::uint32_t lastEdge, const Geometry& geometry)
{
    *this = SnapGrid();
    std::vector<GeoPoint> points;
    std::size_t segments = 0;
    for (std::uint32_t e = firstEdge; e < lastEdge; ++e) {
        geometry(e, points);
        segments += points.size() - 1;
        for (GeoPoint p : points)
            box_.extend(p);
    }
    // columns_ stays 0 here, which is what empty() and visitAround() go by.
    if (segments == 0)
        return;
    const double width = double(box_.maxLon) - box_.minLon + 1;
    const double height = double(box_.maxLat) - box_.minLat + 1;
    // For 12,000 by 3,000 units and 1,000 segments this is sqrt(36,000,000 * 4 / 1,000), about
    // 379.5, so cells of 380 units in 32 columns and 8 rows.
    const double cell = std::sqrt(width * height * kSegmentsPerCell / double(segments));
    cellUnits_ = static_cast<std::int32_t>(std::ceil(std::max(cell, double(kMinCellUnits))));
    columns_ = static_cast<std::int32_t>(width / cellUnits_) + 1;
    rows_ = static_cast<std::int32_t>(height / cellUnits_) + 1;

    // Every cell a segment passes through, by walking the grid along it; an edge is listed once
    // for each run of its cells.
    auto forEachCell = [&](GeoPoint a, GeoPoint b, auto&& visit) {
        const double x0 = (double(a.lon) - box_.minLon) / cellUnits_;
        const double y0 = (double(a.lat) - box_.minLat) / cellUnits_;
        const double x1 = (double(b.lon) - box_.minLon) / cellUnits_;
        const double y1 = (double(b.lat) - box_.minLat) / cellUnits_;
        auto column = [&](double x) {
            return std::clamp<std::int32_t>(std::int32_t(x), 0, columns_ - 1);
        };
        auto row = [&](double y) {
            return std::clamp<std::int32_t>(std::int32_t(y), 0, rows_ - 1);
        };
        std::int32_t ix = column(x0), iy = row(y0);
        const std::int32_t ex = column(x1), ey = row(y1);
        const double dx = x1 - x0, dy = y1 - y0;
        const std::int32_t sx = dx > 0 ? 1 : -1, sy = dy > 0 ? 1 : -1;
        constexpr double inf = std::numeric_limits<double>::infinity();
        // The shares of the way at which the segment next crosses a column or row line; the
        // smaller decides the step. From (0.5, 0.5) to (2.5, 1.5) they start at 0.25 and 0.5, and
        // the walk visits (0, 0), (1, 0), (1, 1), (2, 1).
        double tMaxX = dx != 0 ? ((ix + (sx > 0 ? 1 : 0)) - x0) / dx : inf;
        double tMaxY = dy != 0 ? ((iy + (sy > 0 ? 1 : 0)) - y0) / dy : inf;
        const double tDeltaX = dx != 0 ? sx / dx : inf;
        const double tDeltaY = dy != 0 ? sy / dy : inf;
        for (std::int32_t guard = std::abs(ex - ix) + std::abs(ey - iy) + 1; guard >= 0; --guard) {
            visit(std::size_t(iy) * std::size_t(columns_) + std::size_t(ix));
            if (ix == ex && iy == ey)
                break;
            if (tMaxX < tMaxY) {
                ix += sx;
                tMaxX += tDeltaX;
            } else {
                iy += sy;
                tMaxY += tDeltaY;
            }
            if (ix < 0 || ix >= columns_ || iy < 0 || iy >= rows_)
                break;
        }
    };
    auto forEachEdgeCell = [&](auto&& visit) {
        for (std::uint32_t e = firstEdge; e < lastEdge; ++e) {
            geometry(e, points);
            std::size_t last = std::numeric_limits<std::size_t>::max();
            for (std::size_t i = 0; i + 1 < points.size(); ++i)
                forEachCell(points[i], points[i + 1], [&](std::size_t c) {
                    // Neighbouring segments share the cell of their common point, which would
                    // otherwise be listed twice in a row.
                    if (c != last)
                        visit(e, c);
                    last = c;
                });
        }
    };

    firstInCell_.assign(std::size_t(columns_) * std::size_t(rows_) + 1, 0);
    // Counts go one place up so that the running sum turns them into starts: 2, 0 and 3 entries
    // give 0, 2, 2, 5.
    forEachEdgeCell([&](std::uint32_t, std::size_t c) { ++firstInCell_[c + 1]; });
    for (std::size_t i = 1; i < firstInCell_.size(); ++i)
        firstInCell_[i] += firstInCell_[i - 1];
    cellEdges_.resize(firstInCell_.back());
    // A copy moves on as cells fill; firstInCell_ must keep the starts.
    std::vector<std::uint32_t> fill(firstInCell_.begin(), firstInCell_.end() - 1);
    forEachEdgeCell([&](std::uint32_t e, std::size_t c) { cellEdges_[fill[c]++] = e; });
}

} // namespace kelda
