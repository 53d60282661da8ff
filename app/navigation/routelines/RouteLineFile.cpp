/*
 * Converts route-line waypoints to and from the bytes of a stored file, and positions between
 * degrees and the integers a record holds. Encoding and decoding walk the same field order, so a
 * change to one side's layout needs the same change on the other.
 */
#include "navigation/routelines/RouteLineFile.h"

#include "common/Gbk.h"
#include "common/LittleEndian.h"
#include "navigation/storeditems/CountedRecords.h"

#include <cmath>
#include <limits>

QByteArray EncodeRouteLine(const std::vector<RouteLinePoint>& points)
{
    QByteArray file;
    file.reserve(4 + static_cast<qsizetype>(points.size()) * routelinefile::kPointSize);
    le::AppendInt32(file, static_cast<std::int32_t>(points.size()));
    for (const RouteLinePoint& point : points) {
        le::AppendInt32(file, point.number);
        le::AppendInt32(file, point.longitude);
        le::AppendInt32(file, point.latitude);
        // At most 19 bytes of name go into the 20-byte field, so a zero remains at its end.
        le::AppendField(file, CutGbk(ToGbk(point.name), routelinefile::kMaxNameBytes),
                        routelinefile::kNameField);
    }
    return file;
}

std::vector<RouteLinePoint> DecodeRouteLine(const QByteArray& file)
{
    std::vector<RouteLinePoint> points;
    ReadCountedRecords(file, routelinefile::kPointSize, routelinefile::kMaxPoints,
                       [&points](const char* record) {
                           points.push_back({le::ReadInt32(record), le::ReadInt32(record + 4),
                                             le::ReadInt32(record + 8),
                                             FromGbkField(record + 12, routelinefile::kNameField)});
                       });
    return points;
}

int ToStoredDegrees(double degrees)
{
    const double units = std::trunc(degrees * routelinefile::kUnitsPerDegree);
    // Not-a-number fails both range comparisons below and would reach the cast.
    if (std::isnan(units))
        return 0;
    constexpr double kLowest = std::numeric_limits<int>::min();
    constexpr double kHighest = std::numeric_limits<int>::max();
    // Casting a double beyond the int range is undefined. 6000 degrees, for example, gives
    // 2160000000 and stores as 2147483647.
    if (units <= kLowest)
        return std::numeric_limits<int>::min();
    if (units >= kHighest)
        return std::numeric_limits<int>::max();
    return static_cast<int>(units);
}

double FromStoredDegrees(int units)
{
    return units / routelinefile::kUnitsPerDegree;
}

QString FitWaypointName(const QString& name)
{
    return FromGbk(CutGbk(ToGbk(name), routelinefile::kMaxNameBytes));
}
