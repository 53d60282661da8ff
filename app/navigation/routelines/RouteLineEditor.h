#pragma once

#include "navigation/routelines/RouteLineFile.h"

#include <QString>
#include <vector>

class CKeldaMap;
class CommandTable;
class QWidget;
struct StoredItemShare;

// The map view's fields that route-line editing reads and changes.
struct RouteLineViewState
{
    std::vector<RouteLinePoint>& waypoints;
    int& loadedRouteLine;
    int& routeLineEditing;
    int& mouseTool;
    const double& clickLongitude;
    const double& clickLatitude;
    // Takes the keyboard focus back after a move; may be null.
    QWidget* focusWidget;
};

// The actions of the map view's route-line menu (menu 234) on the route line
// under edit, which lives in the engine and in the view's `waypoints`; saving
// it to "Center/%d.fci" and loading it back when the route-line page says so.
// The click point is where the menu was opened.
class RouteLineEditor
{
public:
    // Mode of AddRouteLinePoint: a point placed by hand, or read from a file.
    static constexpr int kPlacedByHand = 2;
    static constexpr int kReadFromFile = 1;

    RouteLineEditor(RouteLineViewState view, CKeldaMap& engine, QString programFolder);

    void AddWaypoint();      // "添加航路点" 32848
    void DeleteWaypoint();   // "删除航路点" 32849
    void RenameWaypoint();   // "修改名称" 32850
    void MoveWaypointUp();   // "上调一位" 32890
    void MoveWaypointDown(); // "下调一位" 32891
    void StartNavigation();  // "开始导航" 32892
    void CancelNavigation(); // "取消导航" 32893
    void CancelRouteLine();  // "取消航线" 32853
    void SaveRouteLine();    // "保存航线" 32884

    // WM_ROUTELINE_LOAD and WM_ROUTELINE_DELETED from the route-line page.
    void OnRouteLineLoad(int number);
    void OnRouteLineDeleted(int number);

    // Registers the nine menu commands as handlers; the menu's own rules
    // decide when they are offered.
    void RegisterCommands(CommandTable& commands);

private:
    int ClickedWaypoint() const;
    void SwapWaypoints(int first, int second);
    void Redraw();
    QString RouteLinePath(int number) const;
    static StoredItemShare& Share();

    RouteLineViewState view_;
    CKeldaMap& engine_;
    QString programFolder_;
};
