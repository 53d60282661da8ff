/*
 * Looks things up along a route's polyline by distance from the start. measure() must run whenever
 * the points change, because the lookups read the running distances it stores. segmentAt() finds
 * the segment holding a distance, and spanAt() and pointAt() both start from that segment.
 */
#include "keldamap/navigation/Route.h"

#include "sheet/GeoMath.h"

#include <algorithm>
#include <cmath>

namespace kelda {

double Route::timeS() const
{
    double t = 0;
    for (const RouteSpan& s : spans)
        t += s.timeS;
    return t;
}

const std::string& Route::name(std::uint32_t index) const
{
    // Returned for an index outside the table, kNoString included; being static, it keeps the
    // returned reference valid after the call.
    static const std::string none;
    return index < names.size() ? names[index] : none;
}

std::uint32_t Route::addName(const std::string& text)
{
    if (text.empty())
        return kNoString;
    const auto found = std::find(names.begin(), names.end(), text);
    if (found != names.end())
        return static_cast<std::uint32_t>(found - names.begin());
    names.push_back(text);
    return static_cast<std::uint32_t>(names.size() - 1);
}

void Route::measure()
{
    along.assign(points.size(), 0);
    for (std::size_t i = 1; i < points.size(); ++i)
        along[i] = along[i - 1] + DistanceMetres(points[i - 1], points[i]);
}

std::uint32_t Route::segmentAt(double alongM) const
{
    if (points.size() < 2)
        return 0;
    // The segment begins one before the first point beyond the distance. With `along` {0, 10, 25},
    // 10 gives segment 1, while 25 would give 2 and is held at 1, the last segment.
    const auto it = std::upper_bound(along.begin(), along.end(), alongM);
    const std::size_t i = it == along.begin() ? 0 : std::size_t(it - along.begin()) - 1;
    return static_cast<std::uint32_t>(std::min(i, points.size() - 2));
}

std::size_t Route::spanAt(double alongM) const
{
    const std::uint32_t segment = segmentAt(alongM);
    // Relies on the spans being sorted by firstPoint; a point shared by two spans belongs to the
    // later one.
    const auto it = std::upper_bound(
        spans.begin(), spans.end(), segment,
        [](std::uint32_t s, const RouteSpan& span) { return s < span.firstPoint; });
    return it == spans.begin() ? 0 : std::size_t(it - spans.begin()) - 1;
}

GeoPoint Route::pointAt(double alongM, double* bearing) const
{
    if (points.empty())
        return {};
    if (points.size() == 1) {
        if (bearing)
            *bearing = 0;
        return points.front();
    }
    const std::uint32_t i = segmentAt(alongM);
    const GeoPoint a = points[i], b = points[i + 1];
    const double step = along[i + 1] - along[i];
    // Distances before the start or past the end stay on the end points, and a segment of no
    // length yields its first point.
    const double t = step > 0 ? std::clamp((alongM - along[i]) / step, 0.0, 1.0) : 0.0;
    if (bearing) {
        // A repeated point has no direction: look for the next one that has.
        std::uint32_t j = i;
        while (j + 2 < points.size() && points[j] == points[j + 1])
            ++j;
        *bearing = BearingDegrees(points[j], points[j + 1]);
    }
    return {static_cast<std::int32_t>(std::lround(a.lon + (double(b.lon) - a.lon) * t)),
            static_cast<std::int32_t>(std::lround(a.lat + (double(b.lat) - a.lat) * t))};
}

} // namespace kelda
