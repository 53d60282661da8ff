#pragma once

// Commands of the map's right-click menus that neither the main menu nor the
// View menu carries.
namespace cmd {

// Route-line menu (menu 234); their actions belong to the route-line editor.
constexpr int AddWaypoint = 32848;
constexpr int DeleteWaypoint = 32849;
constexpr int RenameWaypoint = 32850;
constexpr int CancelRouteLine = 32853;
constexpr int SaveRouteLine = 32884;
constexpr int WaypointUp = 32890;
constexpr int WaypointDown = 32891;
constexpr int RouteLineStartNavigation = 32892;
constexpr int RouteLineCancelNavigation = 32893;

// Via-point menu (menu 233).
constexpr int DeleteViaPoint = 32858;
constexpr int ClearViaPoints = 32860;

} // namespace cmd
