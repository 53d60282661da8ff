#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

// The route-line file "%d.fci": the 32-bit waypoint count, then one 32-byte
// RouteLinePoint per waypoint in route order (number, longitude and latitude
// in 1/360000 degree, 20-byte zero-filled GBK name).
// One 32-byte waypoint of a route line: number, position in 1/360000 degree
// and a 20-byte GBK name.
struct RouteLinePoint
{
    int number = 0;
    int longitude = 0;
    int latitude = 0;
    QString name;
};

namespace routelinefile {
constexpr int kPointSize = 32;
constexpr int kNameField = 20;
constexpr int kMaxNameBytes = kNameField - 1;
constexpr double kUnitsPerDegree = 360000.0;
// Far beyond a hand-made route line; bounds what a damaged file costs.
constexpr int kMaxPoints = 100000;
} // namespace routelinefile

QByteArray EncodeRouteLine(const std::vector<RouteLinePoint>& points);
// The waypoints of a route-line file, bounded by the file's size.
std::vector<RouteLinePoint> DecodeRouteLine(const QByteArray& file);

// Degrees as stored: times 360000, truncated toward zero (clamped to what a
// 32-bit field holds; not-a-number stores as 0).
int ToStoredDegrees(double degrees);
double FromStoredDegrees(int units);

// `name` cut on a GBK character boundary to what a waypoint's name field holds.
QString FitWaypointName(const QString& name);
