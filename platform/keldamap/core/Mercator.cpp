/*
 * Converts between degrees or stored integer units and the Mercator plane. The degree functions
 * evaluate the formula directly, while WorldFromUnits reads a table of y values that is built from
 * the same formula on first use and shared by later calls.
 */
#include "keldamap/core/Mercator.h"

#include "sheet/GeoMath.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kelda {
namespace {

// One table step is 0.01 degree = 3600 coordinate units.
constexpr int kStepUnits = 3600;
constexpr int kMaxLatUnits = static_cast<int>(kMercatorMaxLatitude * kUnitsPerDegree);

double ExactY(double lat)
{
    lat = std::clamp(lat, -kMercatorMaxLatitude, kMercatorMaxLatitude);
    return kMercatorRadius * std::log(std::tan(kPi / 4 + lat * kRadiansPerDegree / 2));
}

const std::vector<double>& YTable()
{
    static const std::vector<double> table = [] {
        // The highest latitude falls into step 8505, and interpolation also reads the entry after
        // it, so the table runs to index 8506.
        const int steps = kMaxLatUnits / kStepUnits + 1;
        std::vector<double> t(static_cast<std::size_t>(steps) + 1);
        for (int i = 0; i <= steps; ++i)
            t[static_cast<std::size_t>(i)] = ExactY(double(i) * kStepUnits / kUnitsPerDegree);
        return t;
    }();
    return table;
}

} // namespace

WorldPoint WorldFromDegrees(double lon, double lat)
{
    return {kMercatorRadius * lon * kRadiansPerDegree, ExactY(lat)};
}

double LongitudeOfWorld(const WorldPoint& p)
{
    return p.x / kMercatorRadius / kRadiansPerDegree;
}

double LatitudeOfWorld(const WorldPoint& p)
{
    return std::atan(std::sinh(p.y / kMercatorRadius)) / kRadiansPerDegree;
}

WorldPoint WorldFromUnits(GeoPoint p)
{
    static const std::vector<double>& table = YTable();
    // Clamping comes before the sign is dropped, so the negation cannot overflow and the index
    // stays in the table.
    const int lat = std::clamp(p.lat, -kMaxLatUnits, kMaxLatUnits);
    const int a = lat < 0 ? -lat : lat;
    const int i = a / kStepUnits;
    // A latitude of 5400 units gives i = 1 and f = 0.5, halfway between entries 1 and 2. The table
    // holds northern values only; southern ones are mirrored at the end.
    const double f = double(a - i * kStepUnits) / kStepUnits;
    const double y =
        table[std::size_t(i)] + (table[std::size_t(i) + 1] - table[std::size_t(i)]) * f;
    constexpr double kXPerUnit = kMercatorRadius * kRadiansPerDegree / kUnitsPerDegree;
    return {p.lon * kXPerUnit, lat < 0 ? -y : y};
}

double GroundScaleAt(double latDegrees)
{
    // At 60 degrees this is 0.5: a metre on the map plane is half a metre on the ground.
    return std::cos(latDegrees * kRadiansPerDegree);
}

} // namespace kelda
