#pragma once

// The area a map sheet covers, for layering the road graphs of sheets that overlap: rings in
// sheet units, filled even-odd.

#include "sheet/SheetModel.h"

#include <vector>

namespace kelda {

struct SheetContent;

class SheetCoverage
{
public:
    SheetCoverage() = default;
    explicit SheetCoverage(std::vector<std::vector<GeoPoint>> rings);
    // The sheet's land areas, or its bounds when it draws none.
    static SheetCoverage of(const SheetContent& content);

    bool empty() const { return rings_.empty(); }
    const GeoBox& box() const { return box_; }
    // In square kilometres.
    double areaKm2() const { return areaKm2_; }
    bool contains(GeoPoint p) const;
    // Where the segment a-b meets the boundary, as shares of the way from a to b in [0, 1].
    void crossings(GeoPoint a, GeoPoint b, std::vector<double>& out) const;

private:
    std::vector<std::vector<GeoPoint>> rings_;
    GeoBox box_;
    double areaKm2_ = 0;
};

} // namespace kelda
