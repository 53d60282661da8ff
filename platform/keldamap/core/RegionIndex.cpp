/*
 * Answers which region a point lies in and which city of that region it belongs to. build()
 * gathers region and district shapes and a city list per region from the loaded sheets; the
 * queries test the shapes first and fall back on distance, to the border for regions and to the
 * seat for cities. The shapes point into the sheets, so these must stay alive while the index is
 * used, and build() must run again when they change.
 */
#include "keldamap/core/RegionIndex.h"

#include "keldamap/core/MapData.h"
#include "sheet/GeoMath.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kelda {
namespace {
constexpr int kRegionCount = 32;
constexpr double kMercatorMetresPerDegree = 111319.49;
} // namespace

void RegionIndex::build(const MapData& data)
{
    regions_.clear();
    districts_.clear();
    // One slot more than there are regions, so a region number is its own index.
    cities_.assign(kRegionCount + 1, {});
    for (const auto& sheet : data.sheets()) {
        const auto& features = sheet->content.drawing.features;
        for (std::uint32_t i = 0; i < features.size(); ++i) {
            const Feature& f = features[i];
            // Numbers outside 1 to 32 are left out, which keeps 0 free to mean "no region" in
            // findRegionAt.
            if (f.cls == FeatureClass::RegionArea && f.attribute >= 1 &&
                f.attribute <= kRegionCount)
                regions_.push_back({sheet.get(), i, f.attribute, f.box});
            else if (f.cls == FeatureClass::DistrictArea)
                districts_.push_back({sheet.get(), i, f.attribute, f.box});
        }
        const PlaceSheet& places = sheet->content.places;
        for (const CityRecord& c : places.cities) {
            auto& list = cities_[c.region];
            // The same city may come from several sheets; the first record with a given code wins.
            const bool known = std::any_of(list.begin(), list.end(),
                                           [&](const City& x) { return x.code == c.code; });
            if (!known)
                list.push_back({places.strings.at(c.name), c.region, c.code, c.kind, c.seat});
        }
    }
    for (auto& list : cities_)
        std::stable_sort(list.begin(), list.end(),
                         [](const City& a, const City& b) { return a.code < b.code; });
}

bool RegionIndex::contains(const Shape& s, GeoPoint p) const
{
    if (!s.box.contains(p))
        return false;
    const DrawingSheet& d = s.sheet->content.drawing;
    const Feature& f = d.features[s.feature];
    // Each ring that surrounds the point flips the result, so a point in a hole is flipped twice,
    // by the outer ring and by the hole, and counts as outside.
    bool inside = false;
    for (std::uint32_t k = 0; k < f.partCount; ++k) {
        const Part& part = d.parts[f.firstPart + k];
        inside ^= OddRingCrossings(d.points.data() + part.firstPoint, part.pointCount, p);
    }
    return inside;
}

double RegionIndex::distanceMetres(const Shape& s, GeoPoint p) const
{
    // Local flat metres around the point: enough for tolerances of a few kilometres.
    const double lat = UnitsToDegrees(p.lat);
    const double mx = kMercatorMetresPerDegree * std::cos(lat * kPi / 180) / kUnitsPerDegree;
    const double my = kMercatorMetresPerDegree / kUnitsPerDegree;
    const DrawingSheet& d = s.sheet->content.drawing;
    const Feature& f = d.features[s.feature];
    double best = std::numeric_limits<double>::infinity();
    for (std::uint32_t k = 0; k < f.partCount; ++k) {
        const Part& part = d.parts[f.firstPart + k];
        const GeoPoint* pts = d.points.data() + part.firstPoint;
        // j starts at the last point, so the segment that closes the ring is measured as well.
        for (std::uint32_t i = 0, j = part.pointCount - 1; i < part.pointCount; j = i++) {
            const double ax = (double(pts[j].lon) - p.lon) * mx,
                         ay = (double(pts[j].lat) - p.lat) * my;
            const double bx = (double(pts[i].lon) - p.lon) * mx,
                         by = (double(pts[i].lat) - p.lat) * my;
            const double dx = bx - ax, dy = by - ay;
            const double len2 = dx * dx + dy * dy;
            // t is the nearest spot on the segment, with p at the origin. From (-3, 4) to (5, 4)
            // it is 24 / 64 = 0.375, which gives (0, 4) and a distance of 4. A segment of zero
            // length uses its start.
            const double t = len2 > 0 ? std::clamp(-(ax * dx + ay * dy) / len2, 0.0, 1.0) : 0.0;
            best = std::min(best, std::hypot(ax + dx * t, ay + dy * t));
        }
    }
    return best;
}

int RegionIndex::findRegionAt(double lon, double lat, double toleranceMetres) const
{
    if (!ValidLonLat(lon, lat))
        return 0;
    const GeoPoint p = GeoPointFromDegrees(lon, lat);
    for (const Shape& s : regions_)
        if (contains(s, p))
            return s.key;
    // Written as a negation so that NaN ends here too.
    if (!(toleranceMetres > 0))
        return 0;
    // Boxes grown by the tolerance, then the true distance to the border.
    const double cosLat = std::max(0.01, std::cos(lat * kPi / 180));
    // The + 1 makes up for the truncation. A tolerance of 1000 metres gives 3234 units of latitude
    // and about twice that in longitude at 60 degrees, where degrees of longitude are half as
    // long.
    const auto growLat =
        std::int32_t(toleranceMetres / kMercatorMetresPerDegree * kUnitsPerDegree) + 1;
    const auto growLon = std::int32_t(growLat / cosLat) + 1;
    int best = 0;
    double bestDistance = toleranceMetres;
    for (const Shape& s : regions_) {
        GeoBox grown = s.box;
        grown.minLon -= growLon;
        grown.maxLon += growLon;
        grown.minLat -= growLat;
        grown.maxLat += growLat;
        if (!grown.contains(p))
            continue;
        const double d = distanceMetres(s, p);
        // A border exactly at the tolerance still counts, and of two equally near regions the
        // later one wins.
        if (d <= bestDistance) {
            bestDistance = d;
            best = s.key;
        }
    }
    return best;
}

const std::vector<RegionIndex::City>& RegionIndex::citiesOf(int region) const
{
    static const std::vector<City> none;
    // The empty check covers calls before build(). The list returned below is the index's own, so
    // a later build() invalidates the reference.
    if (region < 1 || region > kRegionCount || cities_.empty())
        return none;
    return cities_[std::size_t(region)];
}

int RegionIndex::cityIndexAt(int region, double lon, double lat) const
{
    const auto& list = citiesOf(region);
    if (list.empty())
        return -1;
    const GeoPoint p = GeoPointFromDegrees(lon, lat);
    // A district whose code matches no city of this region is passed over, and the search goes on
    // with the next.
    for (const Shape& s : districts_) {
        if (!contains(s, p))
            continue;
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i].code == s.key)
                return int(i);
    }
    // Without a matching district the nearest seat decides, so a region with cities never yields
    // -1.
    int best = 0;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < list.size(); ++i) {
        const double d = DistanceMetres(list[i].seat, p);
        if (d < bestDistance) {
            bestDistance = d;
            best = int(i);
        }
    }
    return best;
}

} // namespace kelda
