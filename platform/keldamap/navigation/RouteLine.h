#pragma once

// A route line: named waypoints in order, numbered from 1, navigated from waypoint to waypoint
// in straight legs (bearing and distance), as a course is sailed rather than a road driven.

#include <QString>
#include <vector>

namespace kelda {

struct Waypoint
{
    double lon = 0;
    double lat = 0;
    QString name;
    int mode = 2; // 1 read from a file, 2 placed by hand
};

class RouteLine
{
public:
    static constexpr int kMaxWaypoints = 100000;

    // False for a point off the globe or a full line.
    bool add(double lon, double lat, const QString& name, int mode);
    bool remove(int number);
    bool rename(int number, const QString& name);
    bool swap(int first, int second);
    void clear() { points_.clear(); }

    int count() const { return static_cast<int>(points_.size()); }
    bool validNumber(int number) const { return number >= 1 && number <= count(); }
    const Waypoint& at(int number) const { return points_[std::size_t(number - 1)]; }
    const std::vector<Waypoint>& points() const { return points_; }
    // Total length of the legs in metres.
    double lengthM() const;

private:
    std::vector<Waypoint> points_;
};

} // namespace kelda
