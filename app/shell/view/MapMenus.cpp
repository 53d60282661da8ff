/*
 * Supplies the item tables of the map's right-click menus, turns a table into Qt actions, and
 * works out which route-line commands do not apply to a click. A caller passes a table and a set
 * of disabled commands to the builder; the two meet only through the command id, so items can be
 * reordered without touching the rules. The tables are local statics, built on first use, and the
 * references to them stay valid afterwards.
 */
#include "shell/view/MapMenus.h"

#include "interface/KeldaMap.h"
#include "navigation/workflow/NavigationCommandIds.h"
#include "shell/CommandIds.h"
#include "shell/view/MapMenuIds.h"

#include <QMenu>

const std::vector<MapMenuItem>& RouteLineMenuItems()
{
    static const std::vector<MapMenuItem> items = {
        {cmd::AddWaypoint, "添加航路点"},
        {cmd::DeleteWaypoint, "删除航路点"},
        {0, ""},
        {cmd::RouteLineStartNavigation, "开始导航"},
        {cmd::RouteLineCancelNavigation, "取消导航"},
        {0, ""},
        {cmd::RenameWaypoint, "修改名称"},
        {cmd::WaypointUp, "上调一位"},
        {cmd::WaypointDown, "下调一位"},
        {0, ""},
        {cmd::CancelRouteLine, "取消航线"},
        {cmd::SaveRouteLine, "保存航线"},
    };
    return items;
}

const std::vector<MapMenuItem>& ViaPointMenuItems()
{
    static const std::vector<MapMenuItem> items = {
        {cmd::DeleteViaPoint, "删除途经点"},
        {cmd::ClearViaPoints, "清除途经点"},
    };
    return items;
}

const std::vector<MapMenuItem>& ViewMenuItems()
{
    static const std::vector<MapMenuItem> items = {
        {cmd::StartPoint, "起点"},
        {cmd::ViaPoint, "途经点"},
        {cmd::EndPoint, "终点"},
        {0, ""},
        {cmd::RouteSearch, "路径规划"},
        {cmd::SavePath, "保存路径"},
        {cmd::SimulatedNavigation, "模拟导航"},
        {0, ""},
        {cmd::OneKeyNavigation, "一键导航"},
        {cmd::StartNavigation, "开始导航"},
        {cmd::CancelNavigation, "取消导航"},
        {0, ""},
        {cmd::SaveToAddressBook, "存入地址簿"},
        {0, ""},
        {cmd::PlaybackClear, "清除"},
    };
    return items;
}

void BuildMapMenu(QMenu& menu, const std::vector<MapMenuItem>& items, const QSet<int>& disabled)
{
    for (const MapMenuItem& item : items) {
        // Without the `continue`, a separator would also become an empty action carrying command
        // 0.
        if (item.command == 0) {
            menu.addSeparator();
            continue;
        }
        QAction* action = menu.addAction(QString::fromUtf8(item.text));
        // Nothing is connected here: the id in the action's data is what identifies the chosen
        // command.
        action->setData(item.command);
        action->setEnabled(!disabled.contains(item.command));
    }
}

// The set only grows, so a later rule cannot re-enable what an earlier one disabled. Example: not
// connected, three points, no navigation, click on waypoint 2: both navigation commands and
// AddWaypoint are disabled, while delete, rename, both moves, cancel and save remain.
QSet<int> RouteLineMenuDisabled(const CKeldaMap& engine, bool connected, double longitude,
                                double latitude)
{
    using namespace cmd;
    QSet<int> disabled;
    // If a navigation is running while `connected` is false, this rule and the navigating branch
    // together disable all nine commands.
    if (!connected)
        disabled << RouteLineStartNavigation << RouteLineCancelNavigation;

    const int count = engine.GetRouteLinePointCount();
    if (count == 0) {
        // Only adding a waypoint is left.
        disabled << CancelRouteLine << DeleteWaypoint << RenameWaypoint << WaypointUp
                 << WaypointDown << SaveRouteLine << RouteLineStartNavigation
                 << RouteLineCancelNavigation;
    } else if (engine.IsRouteLineNavigating()) {
        // Only cancelling the navigation is left.
        disabled << CancelRouteLine << AddWaypoint << DeleteWaypoint << RenameWaypoint << WaypointUp
                 << WaypointDown << SaveRouteLine << RouteLineStartNavigation;
    } else {
        disabled << RouteLineCancelNavigation;
        const int waypoint = engine.FindRouteLinePoint(longitude, latitude);
        // Waypoints are numbered from 1 here; zero or less is taken as a click that hit none,
        // which leaves AddWaypoint enabled.
        if (waypoint <= 0) {
            disabled << DeleteWaypoint << RenameWaypoint << WaypointUp << WaypointDown;
        } else {
            // Two separate tests, not an else-if: with a single point, waypoint 1 is both first
            // and last, and both moves are disabled.
            if (waypoint == 1)
                disabled << WaypointUp;
            if (waypoint == count)
                disabled << WaypointDown;
            disabled << AddWaypoint;
        }
    }
    return disabled;
}
