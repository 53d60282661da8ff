// The control's route, navigation, route-line and playback operations: the navigation part does
// the work; the control gives it the map, its voice, its vehicle and its view.

#include "keldamap/control/KeldaMapControl.h"
#include "keldamap/navigation/NavigationEngine.h"
#include "keldamap/places/PlaceEngine.h"

using namespace kelda;

// Builds the engine that the operations below forward to; they dereference navigation_ without a
// null check, so this has to run before any of them is called. The engine reaches back through
// three lambdas that capture this: one speaks a prompt, one moves the vehicle, one schedules a
// repaint. They stay valid during teardown because navigation_ is the last member declared and
// therefore the first destroyed.
void KeldaMapControl::createNavigationEngine()
{
    navigation_ = std::make_unique<NavigationEngine>(
        data_, [this](const QString& text, int flag) { Speak(text, flag); },
        [this](double lon, double lat, double course, double kmh) {
            moveVehicle(lon, lat, course, kmh);
        },
        [this] { update(); });
    // Restored on the engine directly, not through the control's own setters: those end in
    // storeSettings, which keeps what the engine holds at that moment, so restoring the preference
    // that way would store the off-route distance and simulation speed before they are restored.
    navigation_->SetRoutePreference(settings_.routePreference);
    navigation_->SetOffRouteDistance(settings_.offRouteM);
    navigation_->SetSimulationSpeed(settings_.simulationKmh);
}

// ---- Route points and planning -----------------------------------------------------------------

bool KeldaMapControl::SetStartPoint(double longitude, double latitude, int reserved, int snap,
                                    const QString& label)
{
    // Route points set from search results or the address book arrive here too, through the
    // host.setStart callback given to the place engine, so both ways share the same snapping and
    // labelling.
    return navigation_->SetStartPoint(longitude, latitude, reserved, snap, label);
}

bool KeldaMapControl::AddViaPoint(double longitude, double latitude, int reserved,
                                  const QString& label)
{
    return navigation_->AddViaPoint(longitude, latitude, reserved, label);
}

bool KeldaMapControl::SetEndPoint(double longitude, double latitude, int reserved, int snap,
                                  const QString& label)
{
    return navigation_->SetEndPoint(longitude, latitude, reserved, snap, label);
}

void KeldaMapControl::ClearRoutePoints()
{
    navigation_->ClearRoutePoints();
}

bool KeldaMapControl::HasStartPoint() const
{
    return navigation_->HasStartPoint();
}

bool KeldaMapControl::HasDestination() const
{
    return navigation_->HasDestination();
}

int KeldaMapControl::FindViaPoint(double longitude, double latitude) const
{
    // A hidden widget can change size without a resize event, so the viewport is brought up to
    // date before the engine uses it to match the point. This works in a const method because
    // viewport_ is mutable.
    syncSize();
    return navigation_->FindViaPoint(longitude, latitude, viewport_);
}

bool KeldaMapControl::DeleteViaPoint(int number)
{
    return navigation_->DeleteViaPoint(number);
}

void KeldaMapControl::ClearViaPoints()
{
    navigation_->ClearViaPoints();
}

bool KeldaMapControl::PlanRoute()
{
    return navigation_->PlanRoute();
}

bool KeldaMapControl::HasRoute() const
{
    return navigation_->HasRoute();
}

void KeldaMapControl::ClearRoute()
{
    navigation_->ClearRoute();
}

void KeldaMapControl::SetRoutePreference(int preference)
{
    navigation_->SetRoutePreference(preference);
    // Has to follow the engine call: storeSettings takes the values from the engine, so calling it
    // first would keep the previous preference.
    storeSettings();
}

int KeldaMapControl::GetRoutePreference() const
{
    return navigation_->GetRoutePreference();
}

double KeldaMapControl::GetOffRouteDistance() const
{
    return navigation_->GetOffRouteDistance();
}

void KeldaMapControl::SetOffRouteDistance(double metres)
{
    navigation_->SetOffRouteDistance(metres);
    storeSettings();
}

bool KeldaMapControl::GetAutoReroute() const
{
    return navigation_->GetAutoReroute();
}

void KeldaMapControl::SetAutoReroute(bool on)
{
    navigation_->SetAutoReroute(on);
}

const std::uint8_t* KeldaMapControl::GetRouteData(int& length)
{
    // The pointer is the engine's own; the control makes no copy, so callers must not use it after
    // ReleaseRouteData.
    return navigation_->GetRouteData(length);
}

void KeldaMapControl::ReleaseRouteData()
{
    navigation_->ReleaseRouteData();
}

int KeldaMapControl::PutRouteDataByte(int byte)
{
    // Route data comes in one byte per call and collects in the engine; FinishRouteData ends the
    // sequence and reports whether it gave a route.
    return navigation_->PutRouteDataByte(byte);
}

bool KeldaMapControl::FinishRouteData()
{
    // On failure the view stays where it is. The bounds are read only after success, when the
    // planned route is the one that just came in.
    if (!navigation_->FinishRouteData())
        return false;
    fitToBox(navigation_->plannedRouteBounds());
    return true;
}

// Second half of a pair: the caller reads Navigating() before switching and passes it here
// afterwards, so only a change from off to on moves the view. With was = true, starting another
// kind of navigation leaves the user's scale alone, and switching off fails the second test.
// Without a placed vehicle there is nothing to centre on, so the view stays.
void KeldaMapControl::zoomToVehicleOnStart(bool wasNavigating)
{
    if (!wasNavigating && navigation_->Navigating() && hasFix_)
        SetMapView(vehicleLon_, vehicleLat_, PlaceEngine::kStreetMetresPerPixel);
}

// ---- Navigation ---------------------------------------------------------------------------------

bool KeldaMapControl::IsRouteNavigating() const
{
    return navigation_->IsRouteNavigating();
}

void KeldaMapControl::SetRouteNavigation(int on)
{
    // Must be read before the next call, which may change it; read afterwards, a start could not
    // be told from a navigation already running.
    const bool was = navigation_->Navigating();
    navigation_->SetRouteNavigation(on);
    zoomToVehicleOnStart(was);
}

bool KeldaMapControl::NavigateFromPosition(double longitude, double latitude, int preference)
{
    const bool was = navigation_->Navigating();
    const bool ok = navigation_->NavigateFromPosition(longitude, latitude, preference);
    // Called whatever ok says, because the helper asks the engine itself whether navigation is now
    // on.
    zoomToVehicleOnStart(was);
    return ok;
}

bool KeldaMapControl::NavigateToNearest(double longitude, double latitude, int preference, int kind)
{
    const bool was = navigation_->Navigating();
    const bool ok = navigation_->NavigateToNearest(longitude, latitude, preference, kind);
    zoomToVehicleOnStart(was);
    return ok;
}

bool KeldaMapControl::HasPositionRoute() const
{
    return navigation_->HasPositionRoute();
}

bool KeldaMapControl::IsPositionRouteNavigating() const
{
    return navigation_->IsPositionRouteNavigating();
}

void KeldaMapControl::SetPositionRouteNavigation(int on)
{
    const bool was = navigation_->Navigating();
    navigation_->SetPositionRouteNavigation(on);
    zoomToVehicleOnStart(was);
}

int KeldaMapControl::GetRoadBookCount()
{
    return navigation_->GetRoadBookCount();
}

QString KeldaMapControl::GetRoadBookItem(int row, int& turnCode, int& distance)
{
    return navigation_->GetRoadBookItem(row, turnCode, distance);
}

void KeldaMapControl::ReleaseRoadBook()
{
    navigation_->ReleaseRoadBook();
}

// ---- Route line ---------------------------------------------------------------------------------

bool KeldaMapControl::AddRouteLinePoint(double longitude, double latitude, const QString& name,
                                        int mode)
{
    // A refused point leaves the view alone. For points from a file the view is fitted again after
    // each one, to the bounds of the line so far, so the last point leaves the whole line in view.
    // Points added in another mode do not move the map.
    if (!navigation_->AddRouteLinePoint(longitude, latitude, name, mode))
        return false;
    // A line read from a file is shown whole as it comes in.
    if (mode == kRouteLineFromFile)
        fitToBox(navigation_->routeLineBounds());
    return true;
}

bool KeldaMapControl::DeleteRouteLinePoint(int number)
{
    return navigation_->DeleteRouteLinePoint(number);
}

bool KeldaMapControl::RenameRouteLinePoint(int number, const QString& name)
{
    return navigation_->RenameRouteLinePoint(number, name);
}

bool KeldaMapControl::SwapRouteLinePoints(int first, int second)
{
    return navigation_->SwapRouteLinePoints(first, second);
}

int KeldaMapControl::FindRouteLinePoint(double longitude, double latitude) const
{
    syncSize();
    return navigation_->FindRouteLinePoint(longitude, latitude, viewport_);
}

int KeldaMapControl::GetRouteLinePointCount() const
{
    return navigation_->GetRouteLinePointCount();
}

void KeldaMapControl::ClearRouteLine()
{
    navigation_->ClearRouteLine();
}

void KeldaMapControl::ShowRouteLine(int show)
{
    navigation_->ShowRouteLine(show);
}

bool KeldaMapControl::PlanRouteLine()
{
    return navigation_->PlanRouteLine();
}

bool KeldaMapControl::IsRouteLineNavigating() const
{
    return navigation_->IsRouteLineNavigating();
}

void KeldaMapControl::SetRouteLineNavigation(int on)
{
    const bool was = navigation_->Navigating();
    navigation_->SetRouteLineNavigation(on);
    zoomToVehicleOnStart(was);
}

// ---- Playback -----------------------------------------------------------------------------------

bool KeldaMapControl::ControlSimulation(int action, int arg)
{
    // Taken before the action, since ending the drive changes both answers. Finished is tested
    // separately so that a drive that has run to its end, but was not yet ended, also gives the
    // vehicle back. If neither holds, End leaves the vehicle untouched.
    const bool wasDriving = navigation_->SimulationOwnsVehicle() ||
                            navigation_->GetSimulationState() == kelda::Simulation::Finished;
    if (!navigation_->ControlSimulation(action, arg))
        return false;
    // Ended: the simulated vehicle goes; the receiver's, if it gave a fix, comes back.
    if (action == SimulationAction::End && wasDriving) {
        if (receiverFix_) {
            // The array holds longitude, latitude, course and speed in this order, the same order
            // moveVehicle takes; all four are doubles, so a swap would compile unnoticed.
            const auto [lon, lat, course, speed] = *receiverFix_;
            moveVehicle(lon, lat, course, speed);
        } else {
            // No receiver position to return to: clearing hasFix_ makes VehicleShown() false even
            // while showVehicle_ is set. The other branch needs no such step, as moveVehicle
            // places the vehicle again.
            hasFix_ = false;
            update();
        }
    }
    return true;
}

int KeldaMapControl::GetSimulationState() const
{
    return navigation_->GetSimulationState();
}

void KeldaMapControl::SetSimulationSpeed(double kmh)
{
    // One of the three values createNavigationEngine restores, so it is stored as soon as the
    // engine has it.
    navigation_->SetSimulationSpeed(kmh);
    storeSettings();
}

double KeldaMapControl::GetSimulationSpeed() const
{
    return navigation_->GetSimulationSpeed();
}
