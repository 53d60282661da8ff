/*
 * Edits and measures an ordered list of waypoints addressed by 1-based numbers. Each edit checks
 * its arguments first and leaves the list as it was when it returns false.
 */
#include "keldamap/navigation/RouteLine.h"

#include "sheet/GeoMath.h"

#include <utility>

namespace kelda {

bool RouteLine::add(double lon, double lat, const QString& name, int mode)
{
    if (!ValidLonLat(lon, lat) || count() >= kMaxWaypoints)
        return false;
    points_.push_back({lon, lat, name, mode});
    return true;
}

bool RouteLine::remove(int number)
{
    if (!validNumber(number))
        return false;
    // Later waypoints move down by one: after removing 2 of 4, the old 3 is number 2.
    points_.erase(points_.begin() + (number - 1));
    return true;
}

bool RouteLine::rename(int number, const QString& name)
{
    if (!validNumber(number))
        return false;
    points_[std::size_t(number - 1)].name = name;
    return true;
}

bool RouteLine::swap(int first, int second)
{
    if (!validNumber(first) || !validNumber(second))
        return false;
    std::swap(points_[std::size_t(first - 1)], points_[std::size_t(second - 1)]);
    return true;
}

double RouteLine::lengthM() const
{
    double total = 0;
    for (std::size_t i = 1; i < points_.size(); ++i)
        total +=
            DistanceMetres(points_[i - 1].lon, points_[i - 1].lat, points_[i].lon, points_[i].lat);
    return total;
}

} // namespace kelda
