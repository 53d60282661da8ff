#pragma once

#include <QSet>
#include <vector>

class CKeldaMap;
class QMenu;

// One item of a right-click menu; command 0 is a separator.
struct MapMenuItem
{
    int command;
    const char* text; // UTF-8
};

// The three menus of the map, items in order.
const std::vector<MapMenuItem>& RouteLineMenuItems(); // menu 234
const std::vector<MapMenuItem>& ViaPointMenuItems();  // menu 233
const std::vector<MapMenuItem>& ViewMenuItems();      // menu 237

// Fills `menu` with `items`; each action carries its command as data, and the
// commands in `disabled` are disabled.
void BuildMapMenu(QMenu& menu, const std::vector<MapMenuItem>& items, const QSet<int>& disabled);

// The route-line menu's items that its four rules, applied in order, disable
// for a click at (longitude, latitude).
QSet<int> RouteLineMenuDisabled(const CKeldaMap& engine, bool connected, double longitude,
                                double latitude);
