/*
 * Sorts items into the cells of a grid laid over their bounds, so that a query visits only the
 * cells its box touches. build() discards the earlier content, counts the ids per cell and then
 * writes them into one packed array. Items and queries both go through cellOf(), so they agree on
 * which cell a coordinate belongs to.
 */
#include "keldamap/core/GridIndex.h"

#include <algorithm>
#include <cmath>

namespace kelda {
namespace {
// An item covering more cells than this goes into the list of large items.
constexpr long kMaxCellsPerItem = 64;
} // namespace

std::pair<int, int> GridIndex::cellOf(std::int32_t lon, std::int32_t lat) const
{
    const int c = static_cast<int>((double(lon) - bounds_.minLon) / cellWidth_);
    const int r = static_cast<int>((double(lat) - bounds_.minLat) / cellHeight_);
    // Coordinates outside the bounds land in the nearest edge cell.
    return {std::clamp(c, 0, cols_ - 1), std::clamp(r, 0, rows_ - 1)};
}

void GridIndex::build(const GeoBox& bounds, const std::vector<Item>& items, std::size_t perCell)
{
    *this = GridIndex{};
    if (items.empty() || bounds.isEmpty())
        return;
    bounds_ = bounds;
    // Both ends of the bounds count, hence the + 1, which also keeps maxLon inside the last
    // column. Doubles avoid overflow in the subtraction.
    const double w = double(bounds.maxLon) - bounds.minLon + 1;
    const double h = double(bounds.maxLat) - bounds.minLat + 1;
    const double cells = std::clamp(
        double(items.size()) / double(std::max<std::size_t>(1, perCell)), 1.0, 512.0 * 512.0);
    // Square-ish cells in coordinate units.
    const double side = std::sqrt(w * h / cells);
    cols_ = std::clamp(static_cast<int>(std::ceil(w / side)), 1, 1024);
    rows_ = std::clamp(static_cast<int>(std::ceil(h / side)), 1, 1024);
    cellWidth_ = w / cols_;
    cellHeight_ = h / rows_;

    std::vector<std::uint32_t> counts(std::size_t(cols_) * std::size_t(rows_) + 1, 0);
    std::vector<const Item*> gridded;
    gridded.reserve(items.size());
    for (const Item& item : items) {
        if (item.box.isEmpty())
            continue;
        const auto [c0, r0] = cellOf(item.box.minLon, item.box.minLat);
        const auto [c1, r1] = cellOf(item.box.maxLon, item.box.maxLat);
        if (long(c1 - c0 + 1) * long(r1 - r0 + 1) > kMaxCellsPerItem) {
            large_.push_back(item);
            continue;
        }
        gridded.push_back(&item);
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c)
                ++counts[cellIndex(c, r)];
    }
    cellStart_.assign(counts.size(), 0);
    // Counts of 2, 0 and 3 become starts 0, 2, 2 and 5: equal neighbours mark an empty cell, and
    // the last entry is the total.
    for (std::size_t i = 1; i < counts.size(); ++i)
        cellStart_[i] = cellStart_[i - 1] + counts[i - 1];
    ids_.resize(cellStart_.back());
    // A moving write position per cell, so that cellStart_ itself stays intact. This pass must
    // visit the same cells as the counting pass.
    std::vector<std::uint32_t> fill(cellStart_.begin(), cellStart_.end() - 1);
    for (const Item* item : gridded) {
        const auto [c0, r0] = cellOf(item->box.minLon, item->box.minLat);
        const auto [c1, r1] = cellOf(item->box.maxLon, item->box.maxLat);
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c)
                ids_[fill[cellIndex(c, r)]++] = item->id;
    }
}

} // namespace kelda
