#pragma once

#include "engine/EngineFactory.h"
#include "interface/KeldaMapConstants.h"
#include "navigation/routelines/RouteLineFile.h"
#include "navigation/workflow/AddressBookEntryEditor.h"
#include "shell/CommandTable.h"

#include <QHash>
#include <QPoint>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class CKeldaMap;
class PathSaver;
class RouteLineEditor;
class TrackSwitches;
struct MapMenuItem;
class NavigationWorkflow;
class PrivateMessage;
class QMenu;

// The map view: hosts the engine control, which fills it, and turns the user's
// map commands, keys and mouse gestures into engine operations. It registers
// its commands with their update rules in the frame's command table when it is
// built; until the engine exists they are disabled.
class COrvixView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kEngineControlId = 10111;
    static constexpr int kPanStepPixels = 50;
    static constexpr double kZoomOutFactor = 0.75;
    static constexpr double kZoomInFactor = 1.5;

    enum class ViewAngle
    {
        NorthUp,
        HeadingUp,
        BirdsEye
    };
    enum class Colours
    {
        Day,
        Night
    };

    COrvixView(QString programFolder, EngineFactory factory, CommandTable& commands,
               QWidget* parent = nullptr);
    ~COrvixView() override;

    CKeldaMap* Engine() const { return engine_; }
    bool EngineCreated() const { return engineCreated; }
    const QString& ProgramFolder() const { return programFolder_; }
    // The navigation workflow; nullptr until the engine exists.
    NavigationWorkflow* Navigation() const { return navigation_.get(); }

    void SelectViewAngle(ViewAngle angle);
    void SelectColours(Colours colours);
    void SelectMouseTool(int tool);
    void ToggleRouteLineEditing();

    // Replaces the address book's entry dialog that "存入地址簿" opens.
    void SetAddressBookEntryEditor(AddressBookEntryEditor editor);

    // Handles a private message sent to the view (the route-line and path
    // pages' messages); one handler per message.
    using MessageHandler = std::function<void(const PrivateMessage& message)>;
    void SetMessageHandler(int message, MessageHandler handler);

    // Shows a right-click menu at a global position and returns the chosen
    // action; the default runs the menu modally. Tests script the choice.
    using MenuPresenter = std::function<QAction*(QMenu& menu, const QPoint& globalPosition)>;
    void SetMenuPresenter(MenuPresenter presenter);

    // State shared with the navigation, route-line and path pages.
    int mouseTool = MouseTool::Centre;
    int simulatedSpeed = 80;
    short northUpSelected = 0;
    short headingUpSelected = 0;
    short birdsEyeSelected = 0;
    short daySelected = 0;
    short nightSelected = 0;
    QPoint clickPoint;
    double clickLongitude = 0.0;
    double clickLatitude = 0.0;
    int routeLineEditing = 0;
    std::vector<RouteLinePoint> waypoints;
    int loadedRouteLine = 0;
    int savedPathNumber = 0;

signals:
    // The engine control exists (emitted once).
    void EngineReady(CKeldaMap* engine);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void CreateEngine();
    void CreateStoredItemCommands();
    void RegisterCommands();
    void RegisterMapCommands();
    void RegisterNavigationCommands();
    void RegisterDialogCommands();
    // Registers `handler` for `id`; the rule runs only once the engine exists
    // and the command is disabled before.
    void Register(int id, std::function<void()> handler, CommandTable::UpdateRule rule = {});
    void SyncViewAngleFlags();

    void OnDoubleClick();
    void OnWheel(int delta);
    bool OnArrowKeyRelease(const QKeyEvent& event);
    // True when the release goes no further.
    bool OnRightButtonRelease(QPoint position, QPoint globalPosition);
    void OpenMapMenu(const char* name, const std::vector<MapMenuItem>& items, QSet<int> disabled,
                     QPoint globalPosition);
    void RunMenuCommand(int id);

    void OpenManual();
    void OpenHomePage();
    void OpenContact();

    QString programFolder_;
    EngineFactory factory_;
    CommandTable& commands_;
    QWidget* engineWidget_ = nullptr;
    CKeldaMap* engine_ = nullptr;
    bool engineCreated = false;
    int lastWidth = 0;
    int lastHeight = 0;

    std::unique_ptr<NavigationWorkflow> navigation_;
    std::unique_ptr<RouteLineEditor> routeLines_;
    std::unique_ptr<PathSaver> paths_;
    std::unique_ptr<TrackSwitches> trackSwitches_;
    AddressBookEntryEditor entryEditor_;
    // The view's own handlers: its menus run them without the main-menu
    // rules, which differ from theirs.
    QHash<int, std::function<void()>> handlers_;
    QHash<int, MessageHandler> messageHandlers_;
    MenuPresenter menuPresenter_;
    int clickedViaPoint_ = 0;
};
