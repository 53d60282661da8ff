/*
 * Hosts the engine's map widget and turns commands, mouse, keys and private messages into engine
 * calls. The constructor registers the commands while there is no engine yet; the first non-empty
 * resize creates it, with the workflow and editors that act on it. Input on the map arrives
 * through eventFilter, because the engine's widget covers the view. A right click stores its
 * position, opens one of three menus and runs the chosen command, which reads that position back.
 * The current mouse tool and the route-line editing state decide which menu that is.
 */
#include "shell/OrvixView.h"

#include "common/ProgramFolder.h"
#include "engine/EngineHandle.h"
#include "interface/KeldaMap.h"
#include "navigation/paths/PathSaver.h"
#include "navigation/routelines/RouteLineEditor.h"
#include "navigation/tracks/TrackSwitches.h"
#include "navigation/workflow/NavigationCommandIds.h"
#include "navigation/workflow/NavigationSettingsDlg.h"
#include "navigation/workflow/NavigationWorkflow.h"
#include "navigation/workflow/OneKeyNavigationDlg.h"
#include "navigation/workflow/RoadBookDlg.h"
#include "navigation/workflow/VoiceSettingsDlg.h"
#include "search/DirectoryEntryDlg.h"
#include "shell/CommandIds.h"
#include "shell/PageDirectory.h"
#include "shell/PrivateMessage.h"
#include "shell/view/LayerControlDlg.h"
#include "shell/view/MakerContact.h"
#include "shell/view/MapMenuIds.h"
#include "shell/view/MapMenus.h"
#include "widgets/UserPrompts.h"

#include <QAction>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QUrl>
#include <QWheelEvent>
#include <cmath>

namespace {

// How far bird's-eye mode lifts the eye behind the vehicle.
constexpr int kBirdsEyeLift = 50;

const char* const kManualFile = "Orvix2009.html";

// Both event() and eventFilter() use this list to decide what gives the view the keyboard focus. A
// type left out here passes the filter untouched, even if the switch there had a case for it.
bool IsInputEvent(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return true;
    default:
        return false;
    }
}

} // namespace

COrvixView::COrvixView(QString programFolder, EngineFactory factory, CommandTable& commands,
                       QWidget* parent)
    : QWidget(parent), programFolder_(std::move(programFolder)), factory_(std::move(factory)),
      commands_(commands)
{
    setFocusPolicy(Qt::StrongFocus);
    PublishPage(PageRole::MapView, this);
    // window() is looked up when the dialog opens, not here, since the view may be placed in its
    // final window only later. SetAddressBookEntryEditor replaces this default.
    entryEditor_ = [this](AddressBookEntry& entry) { return AskAddressBookEntry(entry, window()); };
    RegisterCommands();
}

COrvixView::~COrvixView()
{
    // Clears the shared engine only while it is still this view's, so an engine published by
    // somebody else stays.
    if (GetEngine() == engine_)
        SetEngine(nullptr);
    // These four were built on *engine_, so they must go before the control is deleted below. Left
    // to the automatic member cleanup, they would outlive it.
    trackSwitches_.reset();
    paths_.reset();
    routeLines_.reset();
    navigation_.reset();
    // The control goes before the view it reports to.
    if (engineWidget_) {
        engineWidget_->removeEventFilter(this);
        delete engineWidget_;
    }
}

void COrvixView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Empty and repeated sizes are dropped. After 800x600, a second 800x600 does nothing, and
    // neither does 800x0, which also leaves the remembered size at 800x600.
    const QSize size = event->size();
    if (size.isEmpty() || (size.width() == lastWidth && size.height() == lastHeight))
        return;
    lastWidth = size.width();
    lastHeight = size.height();
    if (engineWidget_)
        engineWidget_->setGeometry(rect());
    // Qt gives a widget a size only once it is laid out, so the engine is
    // always created here, on the first non-empty size, with the welcome.
    if (!engineCreated)
        CreateEngine();
}

void COrvixView::CreateEngine()
{
    // A missing factory yields an empty control and so takes the same failure path as a factory
    // that could not deliver.
    const EngineControl control = factory_ ? factory_(this) : EngineControl{};
    if (!control.widget || !control.engine) {
        // Half a result is of no use: a widget that came without an engine is deleted here, and
        // deleting null does nothing.
        delete control.widget;
        Prompts().Message(QStringLiteral("初始化KeldaMap控件失败!"),
                          UserPrompts::Icon::Exclamation);
        return;
    }
    engineWidget_ = control.widget;
    engine_ = control.engine;
    engineWidget_->setObjectName(QStringLiteral("KeldaMap%1").arg(kEngineControlId));
    engineWidget_->setGeometry(rect());
    // Qt sends input to the child widget under the mouse, not to the view behind it; without the
    // filter the view would miss the clicks and the wheel over the map.
    engineWidget_->installEventFilter(this);
    // Every move over the map gives the view the keys; Qt delivers moves
    // without a button only to widgets that track the mouse.
    engineWidget_->setMouseTracking(true);
    engineWidget_->show();
    engineCreated = true;
    navigation_ = std::make_unique<NavigationWorkflow>(*engine_, savedPathNumber);
    CreateStoredItemCommands();
    engine_->SetVehicleBitmap(programFolder_ + QStringLiteral("Arrow.bmp"));
    engine_->ShowVehicle(1);
    // The engine keeps the simulated speed from the last run.
    if (const double kmh = engine_->GetSimulationSpeed(); kmh >= 1)
        simulatedSpeed = static_cast<int>(std::lround(kmh));
    // Published only after the workflow and the stored-item commands exist, so code that picks up
    // the engine here or through EngineReady finds them in place.
    SetEngine(engine_);
    engine_->Speak(QStringLiteral("欢迎使用导航控件!"), 0);
    emit EngineReady(engine_);
}

// Route lines, planned paths and the track switches act on the engine, so
// their commands exist once it does.
void COrvixView::CreateStoredItemCommands()
{
    routeLines_ = std::make_unique<RouteLineEditor>(
        RouteLineViewState{waypoints, loadedRouteLine, routeLineEditing, mouseTool, clickLongitude,
                           clickLatitude, this},
        *engine_, programFolder_);
    routeLines_->RegisterCommands(commands_);
    paths_ =
        std::make_unique<PathSaver>(savedPathNumber, routeLineEditing, *engine_, programFolder_);
    paths_->RegisterCommands(commands_);
    trackSwitches_ = std::make_unique<TrackSwitches>(*engine_);
    trackSwitches_->RegisterCommands(commands_);
    // Set only now because the handlers dereference routeLines_ and paths_ unchecked. A message
    // that arrives earlier finds no handler, and event() drops it.
    SetMessageHandler(WM_ROUTELINE_LOAD, [this](const PrivateMessage& m) {
        routeLines_->OnRouteLineLoad(static_cast<int>(m.WParam()));
    });
    SetMessageHandler(WM_ROUTELINE_DELETED, [this](const PrivateMessage& m) {
        routeLines_->OnRouteLineDeleted(static_cast<int>(m.WParam()));
    });
    SetMessageHandler(WM_PATH_LOAD, [this](const PrivateMessage& m) {
        paths_->OnPathLoad(static_cast<int>(m.WParam()));
    });
    SetMessageHandler(WM_PATH_DELETED, [this](const PrivateMessage& m) {
        paths_->OnPathDeleted(static_cast<int>(m.WParam()));
    });
}

// --- Commands ---------------------------------------------------------------

void COrvixView::Register(int id, std::function<void()> handler, CommandTable::UpdateRule rule)
{
    // Stored twice: RunMenuCommand calls this copy directly, while the command table serves the
    // main menu and toolbars. The copy must be made before the move in the next line empties
    // handler. Both capture the view, so the table may use them only while the view lives.
    handlers_.insert(id, handler);
    commands_.SetHandler(id, std::move(handler));
    // The engine test comes first, so the rules passed in may use engine_ unchecked. Without a
    // rule the state is left as the table set it.
    commands_.SetUpdateRule(id, [this, rule = std::move(rule)](CommandState& state) {
        if (!engine_) {
            state.enabled = false;
            return;
        }
        if (rule)
            rule(state);
    });
}

void COrvixView::RegisterCommands()
{
    RegisterMapCommands();
    RegisterNavigationCommands();
    RegisterDialogCommands();

    // Help needs no engine.
    commands_.SetHandler(cmd::Manual, [this] { OpenManual(); });
    commands_.SetHandler(cmd::HomePage, [this] { OpenHomePage(); });
    commands_.SetHandler(cmd::Contact, [this] { OpenContact(); });

    // The measuring shortcuts the menu names. They belong to the map: text
    // fields elsewhere keep Ctrl+C and the others.
    const std::pair<int, QKeyCombination> shortcuts[] = {
        {cmd::MoveToCentre, Qt::CTRL | Qt::Key_C},
        {cmd::AutoRoam, Qt::CTRL | Qt::Key_P},
        {cmd::CoordinateMeasure, Qt::CTRL | Qt::Key_Z},
        {cmd::DistanceMeasure, Qt::CTRL | Qt::Key_D},
    };
    for (const auto& [id, keys] : shortcuts) {
        auto* action = new QAction(this);
        action->setShortcut(QKeySequence(keys));
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // The id = id copy is needed because C++17 lambdas cannot capture a structured binding by
        // name, and the binding ends with the loop pass anyway.
        connect(action, &QAction::triggered, this, [this, id = id] { commands_.Execute(id); });
        addAction(action);
    }
}

void COrvixView::RegisterMapCommands()
{
    // Makes a rule that keeps a reference to the flag, so pass it a member, never a local. Each
    // evaluation first reloads the flags from the engine, which keeps the check mark right when
    // the angle was changed elsewhere.
    const auto angleRule = [this](const short& flag) {
        return [this, &flag](CommandState& state) {
            SyncViewAngleFlags();
            state.checked = flag == 1;
        };
    };
    const std::tuple<int, int, ViewAngle, const short*> angles[] = {
        {cmd::NorthUp, cmd::ToolbarNorthUp, ViewAngle::NorthUp, &northUpSelected},
        {cmd::HeadingUp, cmd::ToolbarHeadingUp, ViewAngle::HeadingUp, &headingUpSelected},
        {cmd::BirdsEye, cmd::ToolbarBirdsEye, ViewAngle::BirdsEye, &birdsEyeSelected},
    };
    for (const auto& [menuId, toolbarId, angle, flag] : angles) {
        Register(
            menuId, [this, angle = angle] { SelectViewAngle(angle); }, angleRule(*flag));
        commands_.SetCheckable(menuId);
        // The toolbar buttons carry no check marks and leave the flags alone.
        Register(toolbarId, [this, angle = angle] { SelectViewAngle(angle); });
    }

    const std::tuple<int, int, Colours, int> colours[] = {
        {cmd::Day, cmd::ToolbarDay, Colours::Day, DisplayMode::Day},
        {cmd::Night, cmd::ToolbarNight, Colours::Night, DisplayMode::Night},
    };
    for (const auto& [menuId, toolbarId, scheme, mode] : colours) {
        Register(
            menuId, [this, scheme = scheme] { SelectColours(scheme); },
            [this, mode = mode](CommandState& state) {
                // Asks the engine instead of daySelected or nightSelected: choosing day twice
                // clears daySelected, yet the engine stays in day mode and so does the mark.
                state.checked = engine_->GetDisplayMode() == mode;
            });
        commands_.SetCheckable(menuId);
        Register(toolbarId, [this, scheme = scheme] { SelectColours(scheme); });
    }

    Register(
        cmd::MoveToCentre, [this] { SelectMouseTool(MouseTool::Centre); },
        [this](CommandState& state) { state.checked = mouseTool == MouseTool::Centre; });
    commands_.SetCheckable(cmd::MoveToCentre);
    Register(
        cmd::AutoRoam, [this] { SelectMouseTool(MouseTool::AutoRoam); },
        [this](CommandState& state) { state.checked = mouseTool == MouseTool::AutoRoam; });
    commands_.SetCheckable(cmd::AutoRoam);
    Register(cmd::CoordinateMeasure, [this] { SelectMouseTool(MouseTool::MeasureCoordinate); });
    Register(cmd::DistanceMeasure, [this] { SelectMouseTool(MouseTool::MeasureDistance); });

    Register(
        cmd::RouteLineSettings, [this] { ToggleRouteLineEditing(); },
        [this](CommandState& state) {
            // OnRightButtonRelease tests the same two conditions, so the check mark also tells
            // that a right click will open the route-line menu.
            state.checked = routeLineEditing == 1 && mouseTool == MouseTool::Centre;
            state.enabled = !engine_->IsRouteLineNavigating();
        });
    commands_.SetCheckable(cmd::RouteLineSettings);

    Register(cmd::LayerControl, [this] {
        CLayerControlDlg dialog(*engine_, window());
        dialog.exec();
    });
}

void COrvixView::RegisterNavigationCommands()
{
    // The rule holds its own copy of the id and asks the workflow afresh each time, so the enabled
    // state follows the navigation without any notification.
    const auto workflowRule = [this](int id) {
        return
            [this, id](CommandState& state) { state.enabled = navigation_->IsCommandEnabled(id); };
    };
    // Reads navigation_ when the command runs. At registration, in the constructor, it is still
    // empty, so taking the object here would bind null.
    const auto navigate = [this](void (NavigationWorkflow::*action)()) {
        return [this, action] { (navigation_.get()->*action)(); };
    };

    // clickPoint is in the view's pixels and is stored by a right click just before the general
    // map menu opens, so these commands act on the spot under that click.
    Register(cmd::StartPoint, [this] { navigation_->SetStartPoint(clickPoint); });
    Register(cmd::ViaPoint, [this] { navigation_->AddViaPoint(clickPoint); });
    Register(cmd::EndPoint, [this] { navigation_->SetEndPoint(clickPoint); });
    Register(cmd::DeleteViaPoint, [this] { navigation_->DeleteViaPoint(clickedViaPoint_); });
    Register(cmd::ClearViaPoints, navigate(&NavigationWorkflow::ClearViaPoints));

    // Play and pause run the same method but keep separate ids, so that IsCommandEnabled can
    // answer for each on its own.
    const std::pair<int, void (NavigationWorkflow::*)()> ruled[] = {
        {cmd::RouteSearch, &NavigationWorkflow::PlanRoute},
        {cmd::SimulatedNavigation, &NavigationWorkflow::StartSimulation},
        {cmd::StartNavigation, &NavigationWorkflow::StartNavigation},
        {cmd::CancelNavigation, &NavigationWorkflow::CancelNavigation},
        {cmd::PlaybackPlay, &NavigationWorkflow::PlayPause},
        {cmd::PlaybackPause, &NavigationWorkflow::PlayPause},
        {cmd::PlaybackStop, &NavigationWorkflow::StopPlayback},
    };
    for (const auto& [id, action] : ruled)
        Register(id, navigate(action), workflowRule(id));
    Register(cmd::PlaybackClear, navigate(&NavigationWorkflow::ClearSession));

    Register(cmd::AutoReroute, navigate(&NavigationWorkflow::ToggleAutoReroute),
             [this](CommandState& state) { state.checked = engine_->GetAutoReroute(); });
    commands_.SetCheckable(cmd::AutoReroute);

    // entryEditor_ is read at the call, so an editor set after registration is the one that gets
    // used.
    Register(cmd::SaveToAddressBook,
             [this] { navigation_->SaveClickedPoint(clickPoint, entryEditor_); });
}

void COrvixView::RegisterDialogCommands()
{
    Register(
        cmd::OneKeyNavigation,
        [this] {
            COneKeyNavigationDlg dialog(
                [this](int kind) { return navigation_->NavigateToNearest(kind); }, window());
            dialog.exec();
        },
        [this](CommandState& state) {
            state.enabled = navigation_->IsCommandEnabled(cmd::OneKeyNavigation);
        });
    Register(
        cmd::RoadBook,
        [this] {
            CRoadBookDlg dialog(*engine_, window());
            dialog.exec();
        },
        [this](CommandState& state) {
            state.enabled = navigation_->IsCommandEnabled(cmd::RoadBook);
        });
    Register(cmd::NavigationSettings,
             [this] { RunNavigationSettings(*engine_, simulatedSpeed, window()); });
    Register(cmd::VoiceSettings, [this] {
        CVoiceSettingsDlg dialog(*engine_, window());
        dialog.exec();
    });
}

void COrvixView::SetAddressBookEntryEditor(AddressBookEntryEditor editor)
{
    entryEditor_ = std::move(editor);
}

void COrvixView::SetMessageHandler(int message, MessageHandler handler)
{
    messageHandlers_.emplace(message, std::move(handler));
}

// The presenter stands in for QMenu::exec: it must return the chosen action of the given menu, or
// null if nothing was chosen.
void COrvixView::SetMenuPresenter(MenuPresenter presenter)
{
    menuPresenter_ = std::move(presenter);
}

// --- Map commands -----------------------------------------------------------

void COrvixView::SyncViewAngleFlags()
{
    // Exactly one flag ends up 1. North-up is the fallback: any mode other than bird's-eye and
    // heading-up counts as it.
    const int mode = engine_->GetViewMode();
    birdsEyeSelected = mode == ViewMode::BirdsEye ? 1 : 0;
    headingUpSelected = mode == ViewMode::HeadingUp ? 1 : 0;
    northUpSelected = mode != ViewMode::BirdsEye && mode != ViewMode::HeadingUp ? 1 : 0;
}

void COrvixView::SelectViewAngle(ViewAngle angle)
{
    // Indexed by the enum's value, so the order must match that of ViewAngle.
    short* const flags[] = {&northUpSelected, &headingUpSelected, &birdsEyeSelected};
    short& chosen = *flags[static_cast<int>(angle)];
    // Choosing the selected angle again only clears its selection.
    if (chosen >= 1) {
        // The engine keeps its mode here. With north-up selected, choosing it again sets the flag
        // to 0, and the next menu update reads north-up from the engine and sets it back to 1.
        chosen = 0;
        return;
    }
    for (short* flag : flags)
        *flag = flag == &chosen ? 1 : 0;
    switch (angle) {
    case ViewAngle::NorthUp:
        // Zeros undo the offset that the bird's-eye case sets, which would otherwise carry over
        // into this angle.
        engine_->SetViewOffset(0, 0, 0, 0);
        engine_->SetViewMode(ViewMode::NorthUp);
        break;
    case ViewAngle::HeadingUp:
        engine_->SetViewOffset(0, 0, 0, 0);
        engine_->SetViewMode(ViewMode::HeadingUp);
        break;
    case ViewAngle::BirdsEye:
        engine_->SetViewOffset(0, kBirdsEyeLift, 0, 0);
        engine_->SetViewMode(ViewMode::BirdsEye);
        break;
    }
}

void COrvixView::SelectColours(Colours colours)
{
    // Works like the angle flags, except that nothing reloads these from the engine. Choosing day
    // three times running from a cleared flag calls the engine, only clears the flag, then calls
    // the engine again.
    short& chosen = colours == Colours::Day ? daySelected : nightSelected;
    short& other = colours == Colours::Day ? nightSelected : daySelected;
    if (chosen >= 1) {
        chosen = 0;
        return;
    }
    chosen = 1;
    other = 0;
    engine_->SetDisplayMode(colours == Colours::Day ? DisplayMode::Day : DisplayMode::Night);
}

void COrvixView::SelectMouseTool(int tool)
{
    // Centre toggles with no tool, and the other tools toggle with centre. Distance measuring
    // chosen twice ends in centre, and choosing centre then ends in none.
    if (tool == MouseTool::Centre)
        engine_->SetMouseTool(mouseTool == MouseTool::Centre ? MouseTool::None : MouseTool::Centre);
    else
        engine_->SetMouseTool(mouseTool == tool ? MouseTool::Centre : tool);
    // Read back instead of assumed, so mouseTool holds what the engine really set.
    mouseTool = engine_->GetMouseTool();
}

void COrvixView::ToggleRouteLineEditing()
{
    // The counter runs 0, 1, 0: the first call enters editing, and the second reaches 2, wraps to
    // 0 and discards the line, its waypoints and the loaded number.
    ++routeLineEditing;
    if (routeLineEditing > 1) {
        routeLineEditing = 0;
        engine_->ClearRouteLine();
        waypoints.clear();
        loadedRouteLine = 0;
    }
    // Set on entering as well as leaving, because the route-line menu opens only while the centre
    // tool is active.
    engine_->SetMouseTool(MouseTool::Centre);
    mouseTool = engine_->GetMouseTool();
}

void COrvixView::OpenManual()
{
    // Joined without a separator, so programFolder_ must end in one, as it must for Arrow.bmp. A
    // missing file is passed over without a message.
    const QString path = programFolder_ + QString::fromLatin1(kManualFile);
    if (FileExists(path))
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void COrvixView::OpenHomePage()
{
    QDesktopServices::openUrl(ReadMakerContact(programFolder_).homePage);
}

void COrvixView::OpenContact()
{
    QDesktopServices::openUrl(ReadMakerContact(programFolder_).MailUrl());
}

// --- Input ------------------------------------------------------------------

bool COrvixView::event(QEvent* event)
{
    if (const PrivateMessage* message = AsPrivateMessage(event)) {
        const auto handler = messageHandlers_.constFind(message->Message());
        if (handler != messageHandlers_.constEnd())
            (*handler)(*message);
        // Private messages end here whether or not a handler was found; QWidget never sees them.
        return true;
    }
    if (IsInputEvent(event->type()))
        setFocus();
    return QWidget::event(event);
}

bool COrvixView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != engineWidget_ || !IsInputEvent(event->type()))
        return QWidget::eventFilter(watched, event);

    switch (event->type()) {
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::RightButton)
            break;
        // The event's position is relative to the engine's widget, whereas the click handler works
        // in the view's coordinates.
        const QPoint position = engineWidget_->mapTo(this, mouse->position().toPoint());
        const bool consumed = OnRightButtonRelease(position, mouse->globalPosition().toPoint());
        // The menu has closed: the map takes the keys again.
        setFocus();
        return consumed;
    }
    case QEvent::MouseButtonDblClick:
        setFocus();
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            OnDoubleClick();
        // Not consumed: the engine's widget still receives the double click after the view has
        // reset the tool.
        return false;
    case QEvent::Wheel:
        OnWheel(static_cast<QWheelEvent*>(event)->angleDelta().y());
        setFocus();
        // Consumed, so OnWheel alone decides the zoom and the engine's widget never gets the wheel
        // event.
        return true;
    case QEvent::KeyRelease:
        setFocus();
        // A handled arrow must be consumed. If the widget ignored it, Qt would pass it on to the
        // view as its parent, and keyReleaseEvent would pan a second time.
        return OnArrowKeyRelease(*static_cast<QKeyEvent*>(event));
    default:
        break;
    }
    setFocus();
    return false;
}

// Serves releases that reach the view itself, which is the usual case once it has taken the focus
// from the map.
void COrvixView::keyReleaseEvent(QKeyEvent* event)
{
    OnArrowKeyRelease(*event);
    setFocus();
    QWidget::keyReleaseEvent(event);
}

bool COrvixView::OnArrowKeyRelease(const QKeyEvent& event)
{
    // One step per press: a held key's repeats are not releases.
    if (!engine_ || event.isAutoRepeat())
        return false;
    switch (event.key()) {
    case Qt::Key_Left:
        engine_->PanBy(-kPanStepPixels, 0);
        return true;
    case Qt::Key_Up:
        engine_->PanBy(0, -kPanStepPixels);
        return true;
    case Qt::Key_Right:
        engine_->PanBy(kPanStepPixels, 0);
        return true;
    case Qt::Key_Down:
        engine_->PanBy(0, kPanStepPixels);
        return true;
    default:
        return false;
    }
}

// Called only from the event filter, which is installed after engine_ is set, so no null check is
// needed. Whatever tool was active, the centre tool follows.
void COrvixView::OnDoubleClick()
{
    engine_->SetMouseTool(MouseTool::Centre);
    engine_->RefreshOverlays();
    engine_->RedrawMap();
    mouseTool = engine_->GetMouseTool();
}

// Only the sign of the delta counts: 360 from a fast spin zooms one step, just like 120 from a
// single notch. A purely sideways wheel gives 0 and is ignored. In a view of 800 by 600 the fixed
// point is 400, 300.
void COrvixView::OnWheel(int delta)
{
    if (delta == 0)
        return;
    // Towards the user zooms out, away from the user in, around the centre.
    const int centreX = width() / 2; // the centre pixel
    const int centreY = height() / 2;
    engine_->ZoomAt(delta < 0 ? kZoomOutFactor : kZoomInFactor, centreX, centreY, 0);
}

// Tries the route-line menu first, then a via point under the click, then the general menu. The
// result tells the filter whether to keep the release from the engine: true for the first two,
// false for the general menu.
bool COrvixView::OnRightButtonRelease(QPoint position, QPoint globalPosition)
{
    const double longitude = engine_->ScreenToLongitude(position.x(), position.y());
    const double latitude = engine_->ScreenToLatitude(position.x(), position.y());

    if (mouseTool == MouseTool::Centre && routeLineEditing == 1) {
        // Stored before the menu opens, because OpenMapMenu also runs the chosen command before it
        // returns.
        clickLongitude = longitude;
        clickLatitude = latitude;
        OpenMapMenu("menu234", RouteLineMenuItems(),
                    RouteLineMenuDisabled(*engine_, NavigationWorkflow::IsGpsConnected(), longitude,
                                          latitude),
                    globalPosition);
        return true;
    }
    // A result above 0 is a hit; it is kept in clickedViaPoint_ for the delete command. Anything
    // else falls through to the general menu.
    const int viaPoint = engine_->FindViaPoint(longitude, latitude);
    if (viaPoint > 0) {
        clickedViaPoint_ = viaPoint;
        OpenMapMenu("menu233", ViaPointMenuItems(), {}, globalPosition);
        return true;
    }
    clickPoint = position;
    OpenMapMenu("menu237", ViewMenuItems(), navigation_->ViewMenuDisabled(), globalPosition);
    return false;
}

// Takes the disabled set by value, as it adds the unhandled commands to it. It returns only after
// the menu has closed and the chosen command has run.
void COrvixView::OpenMapMenu(const char* name, const std::vector<MapMenuItem>& items,
                             QSet<int> disabled, QPoint globalPosition)
{
    // Commands nobody handles yet are shown disabled, like the main menu's.
    for (const MapMenuItem& item : items) {
        // A command counts as handled if either the view or the command table knows it; 0 is no
        // command and is skipped.
        if (item.command != 0 && !handlers_.contains(item.command) &&
            !commands_.HasHandler(item.command))
            disabled << item.command;
    }

    QMenu menu(this);
    menu.setObjectName(QString::fromLatin1(name));
    BuildMapMenu(menu, items, disabled);
    QAction* chosen =
        menuPresenter_ ? menuPresenter_(menu, globalPosition) : menu.exec(globalPosition);
    // Null means the menu was dismissed. The enabled test matters for a presenter, which could
    // hand back a disabled action. The action belongs to the local menu, so its id must be read
    // before this method ends.
    if (chosen && chosen->isEnabled())
        RunMenuCommand(chosen->data().toInt());
}

void COrvixView::RunMenuCommand(int id)
{
    // The menu decided when it opened; the view's own commands run without the
    // main-menu rules, the others' through the command table.
    const auto handler = handlers_.constFind(id);
    if (handler != handlers_.constEnd())
        (*handler)();
    else
        commands_.Execute(id);
}
