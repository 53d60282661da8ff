/*
 * Works out afresh, on each call, which notices apply, by looking for marks in the names of the
 * loaded sheets. The sample notice depends on loading alone, the OpenStreetMap one also on the
 * view, so the result can change as the map is moved.
 */
#include "keldamap/control/MapNotices.h"

#include "keldamap/core/MapData.h"
#include "keldamap/core/Viewport.h"

#include <algorithm>

namespace kelda {

QStringList MapNotices(const MapData& data, const Viewport& viewport)
{
    static const std::string kSampleMark = "示例地图";
    static const std::string kOpenStreetMapMark = "(OpenStreetMap)";
    const auto& sheets = data.sheets();
    QStringList notices;
    if (std::any_of(sheets.begin(), sheets.end(), [](const auto& sheet) {
            return sheet->name.find(kSampleMark) != std::string::npos;
        }))
        notices << QStringLiteral("示例地图 · 道路与地点为生成数据");

    const GeoBox view = viewport.geoClip();
    if (std::any_of(sheets.begin(), sheets.end(), [&](const auto& sheet) {
            return sheet->name.find(kOpenStreetMapMark) != std::string::npos &&
                   sheet->bounds.intersects(view);
        }))
        notices << QStringLiteral("© OpenStreetMap contributors, ODbL");
    return notices;
}

} // namespace kelda
