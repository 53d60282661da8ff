/*
 * Searches by a plain scan: the places of all loaded sheets are matched against a category pair,
 * and those that match are then measured against the distance limit. The scan keeps only distance,
 * sheet and index, and names are looked up after sorting, for the few places returned. The one-key
 * table supplies the category pair for such a search.
 */
#include "keldamap/navigation/NearestPlace.h"

#include "keldamap/core/MapData.h"
#include "sheet/GeoMath.h"

#include <algorithm>

namespace kelda {

bool OneKeyCategory(int kind, PlaceCategory& out)
{
    // The index is the kind number, so the order of the rows matters: kind 3 picks {3, 13}.
    static const PlaceCategory kinds[] = {
        {8, 1, "医院"}, {3, 2, "加油站"}, {3, 1, "停车场"}, {3, 13, "高速入口"}, {4, 8, "超市"},
    };
    if (kind < 0 || kind >= int(std::size(kinds)))
        return false;
    out = kinds[kind];
    return true;
}

std::vector<PlaceCandidate> NearestPlaces(const MapData& map, const PlaceCategory& category,
                                          GeoPoint from, std::size_t count, double maxMetres)
{
    struct Found
    {
        double distance;
        const LoadedSheet* sheet;
        std::uint32_t place;
    };
    std::vector<Found> found;
    for (const auto& sheet : map.sheets()) {
        const auto& places = sheet->content.places.places;
        for (std::uint32_t i = 0; i < places.size(); ++i) {
            const PlaceRecord& p = places[i];
            if (p.major != category.major || p.sub != category.sub)
                continue;
            const double d = DistanceMetres(from, p.position);
            if (d <= maxMetres)
                found.push_back({d, sheet.get(), i});
        }
    }
    // Keeps the sort's middle within the list: with 3 found and a count of 5, all 3 are sorted and
    // returned.
    const std::size_t keep = std::min(count, found.size());
    std::partial_sort(found.begin(), found.begin() + long(keep), found.end(),
                      [](const Found& a, const Found& b) { return a.distance < b.distance; });
    std::vector<PlaceCandidate> out;
    for (std::size_t i = 0; i < keep; ++i) {
        const PlaceSheet& ps = found[i].sheet->content.places;
        const PlaceRecord& p = ps.places[found[i].place];
        out.push_back(
            {p.position, QString::fromStdString(ps.strings.at(p.name)), found[i].distance});
    }
    return out;
}

} // namespace kelda
