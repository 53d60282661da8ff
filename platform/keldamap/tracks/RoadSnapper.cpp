/*
 * Cuts the road edges into straight segments, files them in a grid of cells and finds the segment
 * nearest to a position. The index is two parallel arrays sorted by cell key, which snap searches
 * by bisection. build has to run first and again when the map data's generation changes; until
 * then snap finds nothing or works on the earlier copy.
 */
#include "keldamap/tracks/RoadSnapper.h"

#include "keldamap/core/MapData.h"
#include "sheet/GeoMath.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kelda {
namespace {

// Cells of 1/1000 degree (about 110 m north-south, more than kSnapMetres east-west up to 70
// degrees north), so the 3 x 3 cells around a point hold every segment near enough.
constexpr std::int32_t kCellUnits = kUnitsPerDegree / 1000;

// Shifting by kMaxLongitudeUnits puts the western limit at column 0, and floor gives each cell the
// same width.
std::int64_t Column(double lonUnits)
{
    return std::int64_t(std::floor((lonUnits + kMaxLongitudeUnits) / kCellUnits));
}
std::int64_t Row(double latUnits)
{
    return std::int64_t(std::floor((latUnits + kMaxLatitudeUnits) / kCellUnits));
}
// With the row in the upper 32 bits, keys sort by row and then column, so neighbouring columns of
// a row are adjacent numbers: row 2, column 5 gives 2 * 2^32 + 5. The column must fit in 32 bits.
std::uint64_t Key(std::int64_t column, std::int64_t row)
{
    return (std::uint64_t(row) << 32) | std::uint64_t(column);
}

} // namespace

void RoadSnapper::build(const MapData& data)
{
    segments_.clear();
    std::vector<std::pair<std::uint64_t, std::uint32_t>> cells;
    for (const auto& sheet : data.sheets()) {
        const RoadGraphSheet& g = sheet->content.roads;
        for (const RoadEdge& e : g.edges) {
            // An edge pointing outside the node or shape arrays is left out whole. The cast widens
            // the sum before it is compared.
            if (e.from >= g.nodes.size() || e.to >= g.nodes.size() ||
                std::size_t(e.firstShape) + e.shapeCount > g.shapes.size())
                continue;
            GeoPoint previous = g.nodes[e.from].position;
            // One pass more than there are shape points, as the last segment ends at the `to`
            // node: two shape points give three segments, none gives one.
            for (std::uint32_t k = 0; k <= e.shapeCount; ++k) {
                const GeoPoint next =
                    k < e.shapeCount ? g.shapes[e.firstShape + k] : g.nodes[e.to].position;
                const auto id = std::uint32_t(segments_.size());
                segments_.push_back({previous, next});
                // The cells the segment passes, sampled at half a cell.
                const double dx = double(next.lon) - previous.lon,
                             dy = double(next.lat) - previous.lat;
                // The extra step keeps samples less than half a cell apart on the longer axis: a
                // span of 3 cells gives 7 steps of 3/7 cell.
                const int steps =
                    1 + int(std::max(std::fabs(dx), std::fabs(dy)) / (kCellUnits / 2.0));
                std::uint64_t last = std::numeric_limits<std::uint64_t>::max();
                for (int s = 0; s <= steps; ++s) {
                    const double f = double(s) / steps;
                    const std::uint64_t key =
                        Key(Column(previous.lon + dx * f), Row(previous.lat + dy * f));
                    if (key != last)
                        cells.emplace_back(key, id);
                    last = key;
                }
                previous = next;
            }
        }
    }
    // snap's binary searches need the keys sorted. Sorting also brings equal pairs together, so
    // unique leaves each one once.
    std::sort(cells.begin(), cells.end());
    cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
    cellKeys_.clear();
    cellSegments_.clear();
    cellKeys_.reserve(cells.size());
    cellSegments_.reserve(cells.size());
    // Both arrays are filled in step, so the position of a key is also that of its segment id.
    for (const auto& [key, id] : cells) {
        cellKeys_.push_back(key);
        cellSegments_.push_back(id);
    }
    generation_ = data.generation();
    built_ = true;
}

bool RoadSnapper::snap(double& lon, double& lat) const
{
    // NaN or infinity cannot be converted to a cell number.
    if (!std::isfinite(lon) || !std::isfinite(lat))
        return false;
    const double pLon = lon * kUnitsPerDegree, pLat = lat * kUnitsPerDegree;
    // Flat metres per unit around the point.
    const double my = kMetresPerDegree / kUnitsPerDegree;
    // Degrees of longitude narrow towards the poles: at 60 degrees north mx is half of my.
    const double mx = my * std::cos(lat * kPi / 180);
    // Starting at the limit makes one comparison serve as both the range check and the search for
    // the minimum. A distance of exactly kSnapMetres still counts.
    double best = kSnapMetres;
    double bestLon = 0, bestLat = 0;
    bool found = false;
    const std::int64_t c = Column(pLon), r = Row(pLat);
    for (std::int64_t row = r - 1; row <= r + 1; ++row) {
        // Three neighbouring columns form one run of keys, so each row takes a single range. A
        // segment filed in several cells may be tested again, which does not change the result.
        const auto first = std::lower_bound(cellKeys_.begin(), cellKeys_.end(), Key(c - 1, row));
        const auto last = std::upper_bound(first, cellKeys_.end(), Key(c + 1, row));
        for (auto it = first; it != last; ++it) {
            const Segment& s = segments_[cellSegments_[std::size_t(it - cellKeys_.begin())]];
            // Coordinates are metres relative to the point, which puts the point itself at the
            // origin.
            const double ax = (s.a.lon - pLon) * mx, ay = (s.a.lat - pLat) * my;
            const double bx = (s.b.lon - pLon) * mx, by = (s.b.lat - pLat) * my;
            const double dx = bx - ax, dy = by - ay;
            const double len2 = dx * dx + dy * dy;
            // t is the foot of the perpendicular, held within the segment. From (-10, 5) to (30,
            // 5) it is 400 / 1600 = 0.25, giving the foot (0, 5) and a distance of 5. A segment of
            // zero length uses its start.
            const double t = len2 > 0 ? std::clamp(-(ax * dx + ay * dy) / len2, 0.0, 1.0) : 0.0;
            const double d = std::hypot(ax + dx * t, ay + dy * t);
            if (d <= best) {
                best = d;
                bestLon = (pLon + (ax + dx * t) / mx) / kUnitsPerDegree;
                bestLat = (pLat + (ay + dy * t) / my) / kUnitsPerDegree;
                found = true;
            }
        }
    }
    if (found) {
        lon = bestLon;
        lat = bestLat;
    }
    return found;
}

} // namespace kelda
