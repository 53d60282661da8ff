/*
 * Carries out the navigation commands on the engine: setting points, planning, simulating,
 * navigating, saving a clicked point and clearing it all. Screen clicks are converted to map
 * coordinates by the engine, and the GPS state comes from the application frame, which may be
 * absent. Two pieces of state are shared with other code: the global playbackKind, which routes
 * the play, pause and stop commands, and the saved path number, which goes back to 0 whenever the
 * points are edited. The availability queries pass the engine and the connection state on to the
 * navigation rules.
 */
#include "navigation/workflow/NavigationWorkflow.h"

#include "interface/KeldaMap.h"
#include "navigation/workflow/NavigationRules.h"
#include "navigation/workflow/PlaybackKind.h"
#include "shell/FrameServices.h"

namespace {

// A stopped replay's vehicle fades out over this time.
constexpr int kReplayStopFadeMs = 500;

// A navigation prompt interrupts the one being spoken.
constexpr int kNavigationPrompt = 1;

} // namespace

// Only references are kept, so the engine and the caller's path number must outlive this object.
NavigationWorkflow::NavigationWorkflow(CKeldaMap& engine, int& savedPathNumber)
    : engine_(engine), savedPathNumber_(savedPathNumber)
{
}

bool NavigationWorkflow::IsGpsConnected()
{
    // Without a frame the receiver counts as not connected, which turns off every command that
    // asks here.
    const FrameServices* frame = Frame();
    return frame && frame->IsGpsConnected();
}

// The two outputs are written only when true is returned, so a caller must not use them after
// false.
bool NavigationWorkflow::CurrentFix(double& longitude, double& latitude)
{
    const FrameServices* frame = Frame();
    if (!frame || !frame->IsGpsConnected())
        return false;
    frame->CurrentFixPosition(longitude, latitude);
    return true;
}

double NavigationWorkflow::Longitude(QPoint click) const
{
    return engine_.ScreenToLongitude(click.x(), click.y());
}

double NavigationWorkflow::Latitude(QPoint click) const
{
    return engine_.ScreenToLatitude(click.x(), click.y());
}

void NavigationWorkflow::SetStartPoint(QPoint click)
{
    engine_.SetStartPoint(Longitude(click), Latitude(click), kPointReserved, SnapMode::ToRoad,
                          QStringLiteral("起点"));
    // Zero marks the points as no longer being a stored path. The number is reset after each edit
    // of the points, without looking at the engine's answer.
    savedPathNumber_ = 0;
}

void NavigationWorkflow::AddViaPoint(QPoint click)
{
    engine_.AddViaPoint(Longitude(click), Latitude(click), kPointReserved,
                        QStringLiteral("途经点"));
    savedPathNumber_ = 0;
}

void NavigationWorkflow::SetEndPoint(QPoint click)
{
    engine_.SetEndPoint(Longitude(click), Latitude(click), kPointReserved, SnapMode::ToRoad,
                        QStringLiteral("终点"));
    savedPathNumber_ = 0;
}

void NavigationWorkflow::DeleteViaPoint(int number)
{
    // Numbers of zero or less never reach the engine, and the map is redrawn only when a point was
    // really removed. The saved path number is reset in either case.
    if (number > 0 && engine_.DeleteViaPoint(number)) {
        engine_.RefreshOverlays();
        engine_.RedrawMap();
    }
    savedPathNumber_ = 0;
}

void NavigationWorkflow::ClearViaPoints()
{
    engine_.ClearViaPoints();
    engine_.RefreshOverlays();
    engine_.RedrawMap();
    savedPathNumber_ = 0;
}

void NavigationWorkflow::PlanRoute()
{
    // Waits for the plan. A refused plan leaves no route; the rules then offer what fits.
    engine_.PlanRoute();
}

void NavigationWorkflow::StartSimulation()
{
    // The kind is set before the state check, so the playback buttons address the simulation even
    // when one is already paused or running and the call ends early.
    playbackKind = playback::kSimulation;
    const int state = engine_.GetSimulationState();
    if (state != PlaybackState::None && state != PlaybackState::Finished)
        return;
    // The toolbar appears before the start is attempted and stays if the engine refuses; only the
    // spoken announcement depends on success.
    if (FrameServices* frame = Frame())
        frame->ShowPlaybackToolbar();
    if (engine_.ControlSimulation(SimulationAction::Start, SimulationAction::Reserved))
        engine_.Speak(QStringLiteral("开始模拟导航"), kNavigationPrompt);
}

void NavigationWorkflow::PlayPause()
{
    // Sends the same combined action for play and for pause. With an overview or no playback
    // active, the call does nothing.
    if (playbackKind == playback::kSimulation)
        engine_.ControlSimulation(SimulationAction::PlayPause, SimulationAction::Reserved);
    else if (playbackKind == playback::kTrackReplay)
        engine_.ControlTrackReplay(ReplayAction::PlayPause, ReplayAction::ActionArg);
}

void NavigationWorkflow::StopPlayback()
{
    // A simulation is stopped without a duration, while a replay takes the fade time as its second
    // argument.
    if (playbackKind == playback::kSimulation)
        engine_.ControlSimulation(SimulationAction::Stop, SimulationAction::Reserved);
    else if (playbackKind == playback::kTrackReplay)
        engine_.ControlTrackReplay(ReplayAction::Stop, kReplayStopFadeMs);
}

void NavigationWorkflow::StartNavigation()
{
    if (!IsGpsConnected())
        return;
    // The first kind that exists decides, in the order planned route, position route, route line.
    // A planned route already under navigation ends the call, even if a position route exists too.
    if (engine_.HasRoute()) {
        if (engine_.IsRouteNavigating())
            return;
        engine_.SetRouteNavigation(1);
    } else if (engine_.HasPositionRoute()) {
        if (engine_.IsPositionRouteNavigating())
            return;
        engine_.SetPositionRouteNavigation(1);
    } else if (engine_.GetRouteLinePointCount() > 1 && !engine_.IsRouteLineNavigating()) {
        // A route line is navigated without an announcement.
        if (engine_.PlanRouteLine())
            engine_.SetRouteLineNavigation(1);
        return;
    } else {
        if (!engine_.HasDestination())
            return;
        double longitude = 0.0;
        double latitude = 0.0;
        // The position is fetched first, and the short circuit keeps the engine from being called
        // with the 0.0 placeholders. Either failure leaves without the announcement below.
        if (!CurrentFix(longitude, latitude) ||
            !engine_.NavigateFromPosition(longitude, latitude, kPositionRoutePreference))
            return;
    }
    engine_.Speak(QStringLiteral("开始导航"), kNavigationPrompt);
}

void NavigationWorkflow::CancelNavigation()
{
    if (!IsGpsConnected())
        return;
    // Uses the same order of kinds as starting. A planned route that is not being navigated still
    // hides a running position route from this command.
    if (engine_.HasRoute()) {
        if (engine_.IsRouteNavigating())
            engine_.SetRouteNavigation(0);
    } else if (engine_.HasPositionRoute()) {
        if (engine_.IsPositionRouteNavigating())
            engine_.SetPositionRouteNavigation(0);
    } else if (engine_.GetRouteLinePointCount() > 0 && engine_.IsRouteLineNavigating()) {
        engine_.SetRouteLineNavigation(0);
    }
}

void NavigationWorkflow::ToggleAutoReroute()
{
    // The engine holds the only copy of the setting, so the new value is derived from a fresh
    // read.
    engine_.SetAutoReroute(!engine_.GetAutoReroute());
}

bool NavigationWorkflow::NavigateToNearest(int kind)
{
    double longitude = 0.0;
    double latitude = 0.0;
    // Without a connected receiver there is no position to search from, so false is returned
    // before the engine is asked.
    if (!CurrentFix(longitude, latitude))
        return false;
    return engine_.NavigateToNearest(longitude, latitude, kPositionRoutePreference, kind);
}

void NavigationWorkflow::SaveClickedPoint(QPoint click, const AddressBookEntryEditor& editor)
{
    if (!editor)
        return;
    AddressBookEntry entry;
    // A cancelled dialog or a refused entry skips both the map label and the notice. The label
    // takes the name as the user left it.
    if (editor(entry) &&
        engine_.AddAddressBookEntry(click.x(), click.y(), kEntryAtScreenPoint, entry.type,
                                    entry.phone, entry.address, entry.name, entry.note)) {
        engine_.AddMapLabel(click.x(), click.y(), entry.name, kAddressBookMarkStyle,
                            kLabelSizeNormal, 0);
        if (FrameServices* frame = Frame())
            frame->ShowNotifier(QStringLiteral("已存入地址簿"));
    }
    // Reached after cancel, failure and success alike, so the address book is released each time
    // the editor was shown.
    engine_.ReleaseAddressBook();
}

void NavigationWorkflow::ClearSession()
{
    // Each kind of playback has its own way to end. The comparisons need the old kind, so it is
    // reset only after all three, and playbackTrack still names the track whose overview is
    // switched off.
    if (playbackKind == playback::kTrackOverview)
        engine_.SetTrackOverview(playbackTrack, 0, 0);
    if (playbackKind == playback::kSimulation)
        engine_.ControlSimulation(SimulationAction::End, SimulationAction::Reserved);
    if (playbackKind == playback::kTrackReplay)
        engine_.ControlTrackReplay(ReplayAction::End, ReplayAction::ActionArg);
    playbackKind = playback::kNothing;
    // Points, planned route and route line are cleared by separate calls, and the path number goes
    // back to 0 because no stored path is shown any more.
    engine_.ClearRoutePoints();
    engine_.ClearRoute();
    engine_.ClearRouteLine();
    savedPathNumber_ = 0;
    if (FrameServices* frame = Frame())
        frame->HidePlaybackToolbar();
}

bool NavigationWorkflow::IsCommandEnabled(int command) const
{
    // The connection is read anew on each query, so an answer follows the receiver without any
    // notification.
    return IsNavigationCommandEnabled(command, engine_, IsGpsConnected());
}

QSet<int> NavigationWorkflow::ViewMenuDisabled() const
{
    return ViewMenuDisabledCommands(engine_, IsGpsConnected());
}
