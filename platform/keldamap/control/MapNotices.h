#pragma once

// The notices the map carries in its corner: what the shown sheets must say about themselves.

#include <QStringList>

namespace kelda {

class MapData;
class Viewport;

// "示例地图 · 道路与地点为生成数据" while a sample sheet ("示例地图" in its name) is loaded, so
// nobody mistakes the generated roads and places for real ones; "© OpenStreetMap
// contributors, ODbL" while a sheet made from OpenStreetMap ("(OpenStreetMap)" in its name)
// is in view, as its licence asks.
QStringList MapNotices(const MapData& data, const Viewport& viewport);

} // namespace kelda
