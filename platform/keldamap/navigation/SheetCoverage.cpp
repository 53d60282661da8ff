/*
 * Keeps the land of a sheet as closed rings and answers whether a point lies on it and where a
 * segment meets its edge. The factory picks the rings out of the sheet content and hands them to
 * the constructor, which drops those under three points and works out box and area once; no method
 * changes them later. Both queries try the box first, so points and segments far from the sheet
 * cost little.
 */
#include "keldamap/navigation/SheetCoverage.h"

#include "sheet/GeoMath.h"
#include "sheet/SheetFiles.h"

#include <cmath>

namespace kelda {

SheetCoverage::SheetCoverage(std::vector<std::vector<GeoPoint>> rings)
{
    const double kmPerUnit = kEarthMeanRadiusMetres / 1000 * kRadiansPerDegree / kUnitsPerDegree;
    double area = 0;
    for (auto& ring : rings) {
        if (ring.size() < 3)
            continue;
        // Shoelace on a plane about the ring's first point, longitudes shrunk to its latitude.
        const GeoPoint o = ring.front();
        const double cosLat = std::cos(UnitsToDegrees(o.lat) * kRadiansPerDegree);
        double twice = 0;
        for (std::size_t i = 0, n = ring.size(); i < n; ++i) {
            const GeoPoint a = ring[i], b = ring[(i + 1) % n];
            box_.extend(a);
            twice += (double(a.lon) - o.lon) * (double(b.lat) - o.lat) -
                     (double(b.lon) - o.lon) * (double(a.lat) - o.lat);
        }
        // The sum keeps its sign until after the loop, so a hole wound against its outer ring
        // takes its area away: 10 and -2 give 8.
        area += twice / 2 * cosLat;
        rings_.push_back(std::move(ring));
    }
    areaKm2_ = std::fabs(area) * kmPerUnit * kmPerUnit;
}

SheetCoverage SheetCoverage::of(const SheetContent& content)
{
    const DrawingSheet& d = content.drawing;
    std::vector<std::vector<GeoPoint>> rings;
    for (const Feature& f : d.features) {
        if (f.cls != FeatureClass::Land)
            continue;
        for (std::uint32_t p = f.firstPart; p < f.firstPart + f.partCount && p < d.parts.size();
             ++p) {
            const Part& part = d.parts[p];
            // Compared by subtraction, since a sum of the two might overflow; the first test keeps
            // the difference from going below zero.
            if (part.firstPoint > d.points.size() ||
                part.pointCount > d.points.size() - part.firstPoint)
                continue;
            rings.emplace_back(d.points.begin() + part.firstPoint,
                               d.points.begin() + part.firstPoint + part.pointCount);
        }
    }
    if (rings.empty() && !d.bounds.isEmpty()) {
        const GeoBox& b = d.bounds;
        rings.push_back({{b.minLon, b.minLat},
                         {b.maxLon, b.minLat},
                         {b.maxLon, b.maxLat},
                         {b.minLon, b.maxLat}});
    }
    return SheetCoverage(std::move(rings));
}

bool SheetCoverage::contains(GeoPoint p) const
{
    if (!box_.contains(p))
        return false;
    bool inside = false;
    // A point in a hole falls inside two rings, and true ^ true leaves it outside.
    for (const auto& ring : rings_)
        inside ^= OddRingCrossings(ring.data(), ring.size(), p);
    return inside;
}

void SheetCoverage::crossings(GeoPoint a, GeoPoint b, std::vector<double>& out) const
{
    GeoBox segment;
    segment.extend(a);
    segment.extend(b);
    if (!segment.intersects(box_))
        return;
    const double rx = double(b.lon) - a.lon, ry = double(b.lat) - a.lat;
    for (const auto& ring : rings_)
        for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
            const GeoPoint c = ring[j], d = ring[i];
            if (std::max(c.lon, d.lon) < segment.minLon ||
                std::min(c.lon, d.lon) > segment.maxLon ||
                std::max(c.lat, d.lat) < segment.minLat || std::min(c.lat, d.lat) > segment.maxLat)
                continue;
            const double sx = double(d.lon) - c.lon, sy = double(d.lat) - c.lat;
            const double denom = rx * sy - ry * sx;
            if (denom == 0)
                continue; // parallel: touching along the boundary is no crossing
            const double qx = double(c.lon) - a.lon, qy = double(c.lat) - a.lat;
            // t is the share along a-b, u along c-d. With a (0, 0), b (10, 0), c (4, -2) and d (4,
            // 2), denom is 40, t 16 / 40 = 0.4 and u 20 / 40 = 0.5, so they cross. A hit on a
            // corner can be added for both its edges, and results come in ring order, not sorted
            // by t.
            const double t = (qx * sy - qy * sx) / denom;
            const double u = (qx * ry - qy * rx) / denom;
            if (t >= 0 && t <= 1 && u >= 0 && u <= 1)
                out.push_back(t);
        }
}

} // namespace kelda
