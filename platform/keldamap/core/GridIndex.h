#pragma once

// A uniform grid over a sheet: which items (features, places) touch each cell. Items that span
// many cells are kept in one list of their own instead of being copied into every cell.

#include "sheet/SheetModel.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace kelda {

class GridIndex
{
public:
    struct Item
    {
        GeoBox box;
        std::uint32_t id;
    };

    // About `perCell` items per cell on average; `bounds` should cover the items.
    void build(const GeoBox& bounds, const std::vector<Item>& items, std::size_t perCell = 16);

    // Calls fn(id) for every item that may intersect `box`; an item may be reported more than once.
    template <class Fn> void query(const GeoBox& box, Fn&& fn) const
    {
        for (const Item& big : large_)
            if (big.box.intersects(box))
                fn(big.id);
        if (cols_ == 0 || !box.intersects(bounds_))
            return;
        const auto [c0, r0] = cellOf(box.minLon, box.minLat);
        const auto [c1, r1] = cellOf(box.maxLon, box.maxLat);
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c) {
                const std::size_t cell = cellIndex(c, r);
                for (std::uint32_t k = cellStart_[cell]; k < cellStart_[cell + 1]; ++k)
                    fn(ids_[k]);
            }
    }

    bool empty() const { return large_.empty() && ids_.empty(); }

private:
    std::pair<int, int> cellOf(std::int32_t lon, std::int32_t lat) const;
    // Cell (c, r) of the at most 1024 x 1024 grid, row by row.
    std::size_t cellIndex(int c, int r) const
    {
        return std::size_t(r) * std::size_t(cols_) + std::size_t(c);
    }

    GeoBox bounds_;
    int cols_ = 0;
    int rows_ = 0;
    double cellWidth_ = 1;
    double cellHeight_ = 1;
    std::vector<std::uint32_t> cellStart_; // cols * rows + 1 offsets into ids_
    std::vector<std::uint32_t> ids_;
    std::vector<Item> large_;
};

} // namespace kelda
