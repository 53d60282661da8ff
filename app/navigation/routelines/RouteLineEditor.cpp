/*
 * Edits a route line held twice: as points in the engine, which draws them, and as
 * view_.waypoints, which SaveRouteLine writes to the file. Adding, deleting, renaming and swapping
 * ask the engine first and change the list only if it agrees, which keeps the two in step. Menu
 * commands arrive through the handlers set in RegisterCommands, and the route-line page's requests
 * through OnRouteLineLoad and OnRouteLineDeleted. The loaded number ties the line to its stored
 * file, with 0 for none.
 */
#include "navigation/routelines/RouteLineEditor.h"

#include "common/AtomicFile.h"
#include "interface/KeldaMap.h"
#include "navigation/routelines/LaneDlg.h"
#include "navigation/routelines/RouteLineFile.h"
#include "navigation/storeditems/StoredFile.h"
#include "shell/CommandTable.h"
#include "shell/FrameServices.h"
#include "shell/PageDirectory.h"
#include "shell/PrivateMessage.h"
#include "shell/view/MapMenuIds.h"
#include "widgets/UserPrompts.h"

#include <QWidget>
#include <utility>

namespace {

// Four bytes plus the most points a file may hold, multiplied as qint64 rather than int.
constexpr qint64 kMaxRouteLineBytes =
    4 + qint64{routelinefile::kPointSize} * routelinefile::kMaxPoints;

bool IsGpsConnected()
{
    // Without a frame the GPS counts as not connected.
    const FrameServices* frame = Frame();
    return frame && frame->IsGpsConnected();
}

} // namespace

RouteLineEditor::RouteLineEditor(RouteLineViewState view, CKeldaMap& engine, QString programFolder)
    : view_(view), engine_(engine), programFolder_(std::move(programFolder))
{
}

StoredItemShare& RouteLineEditor::Share()
{
    return CLaneDlg::Share();
}

QString RouteLineEditor::RouteLinePath(int number) const
{
    return programFolder_ + QStringLiteral("Center/%1.fci").arg(number);
}

// Looks up the waypoint at the last click. Numbers count from 1, and the callers that use the list
// treat anything lower as no waypoint.
int RouteLineEditor::ClickedWaypoint() const
{
    return engine_.FindRouteLinePoint(view_.clickLongitude, view_.clickLatitude);
}

void RouteLineEditor::Redraw()
{
    engine_.RefreshOverlays();
    engine_.RedrawMap();
}

void RouteLineEditor::AddWaypoint()
{
    // The number is the engine's count plus one, so names can repeat: after deleting the first of
    // three, the next is 航路点3 again. Waypoints are told apart by position, not name.
    const QString name =
        FitWaypointName(QStringLiteral("航路点%1").arg(engine_.GetRouteLinePointCount() + 1));
    if (!engine_.AddRouteLinePoint(view_.clickLongitude, view_.clickLatitude, name,
                                   kPlacedByHand)) {
        Prompts().Message(QStringLiteral("添加航路点失败!"), UserPrompts::Icon::Exclamation);
        return;
    }
    engine_.ShowRouteLine(1);
    // Numbers stay equal to positions, as deleting a waypoint expects.
    view_.waypoints.push_back({static_cast<int>(view_.waypoints.size()) + 1,
                               ToStoredDegrees(view_.clickLongitude),
                               ToStoredDegrees(view_.clickLatitude), name});
    Redraw();
}

void RouteLineEditor::DeleteWaypoint()
{
    const int number = ClickedWaypoint();
    if (engine_.DeleteRouteLinePoint(number)) {
        // The list is checked on its own, since erasing outside its bounds would be undefined.
        if (number >= 1 && number <= static_cast<int>(view_.waypoints.size())) {
            view_.waypoints.erase(view_.waypoints.begin() + (number - 1));
            // After the erase this position holds the first follower: deleting 2 of 4 turns the
            // old 3 and 4 into 2 and 3.
            for (auto later = view_.waypoints.begin() + (number - 1);
                 later != view_.waypoints.end(); ++later)
                --later->number;
        }
        Redraw();
    }
    // Editing ends whether or not the engine deleted a point.
    view_.routeLineEditing = 0;
}

void RouteLineEditor::RenameWaypoint()
{
    const int number = ClickedWaypoint();
    if (number <= 0 || number > static_cast<int>(view_.waypoints.size()))
        return;
    RouteLinePoint& waypoint = view_.waypoints[static_cast<std::size_t>(number - 1)];
    QString name = waypoint.name;
    if (!Prompts().AskName(name))
        return;
    // Engine and list get the same fitted name, so the name shown is the one saved.
    name = FitWaypointName(name);
    if (!engine_.RenameRouteLinePoint(number, name))
        return;
    waypoint.name = name;
    Redraw();
}

void RouteLineEditor::SwapWaypoints(int first, int second)
{
    if (!engine_.SwapRouteLinePoints(first, second))
        return;
    const int size = static_cast<int>(view_.waypoints.size());
    // Only positions, names and not numbers are exchanged, and only if both places exist in the
    // list.
    if (first >= 1 && first <= size && second >= 1 && second <= size) {
        // The numbers stay with the positions.
        RouteLinePoint& a = view_.waypoints[static_cast<std::size_t>(first - 1)];
        RouteLinePoint& b = view_.waypoints[static_cast<std::size_t>(second - 1)];
        std::swap(a.longitude, b.longitude);
        std::swap(a.latitude, b.latitude);
        std::swap(a.name, b.name);
    }
    Redraw();
}

void RouteLineEditor::MoveWaypointUp()
{
    const int number = ClickedWaypoint();
    // This leaves out the first waypoint, which has none above it, and a click that hit nothing.
    if (number > 1)
        SwapWaypoints(number, number - 1);
    // Focus goes back to the widget even when nothing was moved.
    if (view_.focusWidget)
        view_.focusWidget->setFocus();
}

void RouteLineEditor::MoveWaypointDown()
{
    const int number = ClickedWaypoint();
    // The last waypoint has none below it to swap with.
    if (number >= 1 && number != engine_.GetRouteLinePointCount())
        SwapWaypoints(number, number + 1);
    if (view_.focusWidget)
        view_.focusWidget->setFocus();
}

void RouteLineEditor::StartNavigation()
{
    // Needs a connected GPS and at least one point, and does nothing if navigation already runs.
    if (IsGpsConnected() && engine_.GetRouteLinePointCount() > 0 &&
        !engine_.IsRouteLineNavigating())
        engine_.SetRouteLineNavigation(1);
}

void RouteLineEditor::CancelNavigation()
{
    if (IsGpsConnected() && engine_.GetRouteLinePointCount() > 0 && engine_.IsRouteLineNavigating())
        engine_.SetRouteLineNavigation(0);
}

void RouteLineEditor::CancelRouteLine()
{
    engine_.ClearRouteLine();
    view_.waypoints.clear();
    // With no loaded number, the next save takes a new number; the stored file itself is not
    // touched.
    view_.loadedRouteLine = 0;
    view_.routeLineEditing = 0;
    Redraw();
}

void RouteLineEditor::SaveRouteLine()
{
    if (view_.waypoints.empty())
        return;
    StoredItemShare& share = Share();
    // Without the page nothing knows which numbers are taken.
    if (!share.HasIndex()) {
        Prompts().Message(QStringLiteral("存储航线失败!"), UserPrompts::Icon::Exclamation);
        return;
    }
    const int previous = view_.loadedRouteLine;
    // A number the page no longer lists (its list was cleared) is stale: the
    // line is stored as a new one rather than over another line's number.
    const bool stored = previous > 0 && previous <= share.Count();
    // With 3 lines listed, a loaded number of 2 is overwritten, while a stale 5 is stored as 4.
    const int number = stored ? previous : share.Count() + 1;
    QString name = stored ? share.NameOf(number) : QString();
    // The answer is not checked: cancelling the dialog does not stop the save.
    Prompts().AskName(name);

    // The loaded number changes and the page is told only after the write succeeds, so a failure
    // leaves both as they were.
    if (!WriteFileAtomically(RouteLinePath(number), EncodeRouteLine(view_.waypoints))) {
        Prompts().Message(QStringLiteral("存储航线失败!"), UserPrompts::Icon::Exclamation);
        return;
    }
    view_.loadedRouteLine = number;
    // The message carries only the number, so the name must be in the share before it is sent.
    share.currentName = name;
    SendPrivateMessage(FindPage(PageRole::RouteLines), WM_ROUTELINE_SAVED, number);
}

void RouteLineEditor::OnRouteLineLoad(int number)
{
    // The line under edit is replaced only by a line that can be read.
    QByteArray file;
    if (number <= 0 ||
        ReadStoredFile(RouteLinePath(number), kMaxRouteLineBytes, file) != StoredFileRead::Read) {
        Prompts().Message(QStringLiteral("读取航线失败!"), UserPrompts::Icon::Exclamation);
        return;
    }
    const std::vector<RouteLinePoint> points = DecodeRouteLine(file);

    view_.loadedRouteLine = number;
    view_.waypoints.clear();
    engine_.ClearRouteLine();
    for (const RouteLinePoint& point : points) {
        // The engine gets converted degrees, while the list keeps the file's own values, so saving
        // the line again needs no conversion back.
        engine_.AddRouteLinePoint(FromStoredDegrees(point.longitude),
                                  FromStoredDegrees(point.latitude), point.name, kReadFromFile);
        view_.waypoints.push_back(point);
    }
    engine_.ShowRouteLine(1);

    view_.routeLineEditing = 1;
    engine_.SetMouseTool(MouseTool::Centre);
    // The engine shows a line read from a file whole.
    view_.mouseTool = engine_.GetMouseTool();
}

void RouteLineEditor::OnRouteLineDeleted(int number)
{
    // The line shown goes with its file; the loaded number follows the page's renumbering.
    if (number == view_.loadedRouteLine) {
        CancelRouteLine();
        return;
    }
    // With 5 loaded, deleting 2 makes it 4 and deleting 7 leaves it. Zero means none and is not
    // lowered.
    if (view_.loadedRouteLine > 0 && number < view_.loadedRouteLine)
        --view_.loadedRouteLine;
}

void RouteLineEditor::RegisterCommands(CommandTable& commands)
{
    const std::pair<int, void (RouteLineEditor::*)()> actions[] = {
        {cmd::AddWaypoint, &RouteLineEditor::AddWaypoint},
        {cmd::DeleteWaypoint, &RouteLineEditor::DeleteWaypoint},
        {cmd::RenameWaypoint, &RouteLineEditor::RenameWaypoint},
        {cmd::WaypointUp, &RouteLineEditor::MoveWaypointUp},
        {cmd::WaypointDown, &RouteLineEditor::MoveWaypointDown},
        {cmd::RouteLineStartNavigation, &RouteLineEditor::StartNavigation},
        {cmd::RouteLineCancelNavigation, &RouteLineEditor::CancelNavigation},
        {cmd::CancelRouteLine, &RouteLineEditor::CancelRouteLine},
        {cmd::SaveRouteLine, &RouteLineEditor::SaveRouteLine},
    };
    // The handlers capture this, so the editor must outlive their use. The member pointer is
    // copied into each one because the table above is local.
    for (const auto& [id, action] : actions)
        commands.SetHandler(id, [this, action = action] { (this->*action)(); });
}
