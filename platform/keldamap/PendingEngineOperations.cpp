/*
 * Answers the routing, guidance, route line and playback calls with fixed results and keeps only
 * four settings. No add, plan or navigate call stores anything, so the queries agree with them in
 * whatever order they come: after AddViaPoint, FindViaPoint still gives -1 and HasRoute stays
 * false. The setters for preference, distance and speed ignore out-of-range values without telling
 * the caller. The settings are protected members, so a derived class that overrides an operation
 * can read them directly.
 */
#include "keldamap/PendingEngineOperations.h"

bool PendingEngineOperations::SetStartPoint(double, double, int, int, const QString&)
{
    return false;
}

bool PendingEngineOperations::AddViaPoint(double, double, int, const QString&)
{
    return false;
}

bool PendingEngineOperations::SetEndPoint(double, double, int, int, const QString&)
{
    return false;
}

void PendingEngineOperations::ClearRoutePoints() {}

bool PendingEngineOperations::HasStartPoint() const
{
    return false;
}

bool PendingEngineOperations::HasDestination() const
{
    return false;
}

int PendingEngineOperations::FindViaPoint(double, double) const
{
    // A negative result cannot be mistaken for a point number, whether counting starts at 0 or 1.
    return -1;
}

bool PendingEngineOperations::DeleteViaPoint(int)
{
    return false;
}

void PendingEngineOperations::ClearViaPoints() {}

bool PendingEngineOperations::PlanRoute()
{
    return false;
}

bool PendingEngineOperations::HasRoute() const
{
    return false;
}

void PendingEngineOperations::ClearRoute() {}

void PendingEngineOperations::SetRoutePreference(int preference)
{
    // Any other value leaves the earlier choice in place: after 2, a call with 3 still leaves 2.
    if (preference == 1 || preference == 2)
        routePreference_ = preference;
}

double PendingEngineOperations::GetOffRouteDistance() const
{
    return offRouteMetres_;
}

void PendingEngineOperations::SetOffRouteDistance(double metres)
{
    // Both bounds are exclusive and NaN fails the comparison, so 0, 100000 and NaN keep the old
    // distance. The check is wider than the dialog's range: 0.5 is accepted. GetOffRouteDistance
    // shows which value holds.
    if (metres > 0 && metres < 100000)
        offRouteMetres_ = metres;
}

bool PendingEngineOperations::GetAutoReroute() const
{
    return autoReroute_;
}

void PendingEngineOperations::SetAutoReroute(bool on)
{
    autoReroute_ = on;
}

const std::uint8_t* PendingEngineOperations::GetRouteData(int& length)
{
    // Written even though there is no data, so a caller that passed an uninitialised length reads
    // zero bytes.
    length = 0;
    return nullptr;
}

// GetRouteData hands out only a null pointer, so there is nothing to free; an override that
// allocates needs a matching release here.
void PendingEngineOperations::ReleaseRouteData() {}

int PendingEngineOperations::PutRouteDataByte(int)
{
    return -1;
}

bool PendingEngineOperations::FinishRouteData()
{
    return false;
}

bool PendingEngineOperations::IsRouteNavigating() const
{
    return false;
}

void PendingEngineOperations::SetRouteNavigation(int) {}

bool PendingEngineOperations::NavigateFromPosition(double, double, int)
{
    return false;
}

bool PendingEngineOperations::NavigateToNearest(double, double, int, int)
{
    return false;
}

bool PendingEngineOperations::HasPositionRoute() const
{
    return false;
}

bool PendingEngineOperations::IsPositionRouteNavigating() const
{
    return false;
}

void PendingEngineOperations::SetPositionRouteNavigation(int) {}

int PendingEngineOperations::GetRoadBookCount()
{
    return 0;
}

QString PendingEngineOperations::GetRoadBookItem(int, int& turnCode, int& distance)
{
    // Both outputs are set whatever the row, so the caller never reads leftover values beside the
    // empty text.
    turnCode = 0;
    distance = 0;
    return {};
}

void PendingEngineOperations::ReleaseRoadBook() {}

bool PendingEngineOperations::AddRouteLinePoint(double, double, const QString&, int)
{
    return false;
}

bool PendingEngineOperations::DeleteRouteLinePoint(int)
{
    return false;
}

bool PendingEngineOperations::RenameRouteLinePoint(int, const QString&)
{
    return false;
}

bool PendingEngineOperations::SwapRouteLinePoints(int, int)
{
    return false;
}

int PendingEngineOperations::FindRouteLinePoint(double, double) const
{
    return -1;
}

int PendingEngineOperations::GetRouteLinePointCount() const
{
    // Stays in step with AddRouteLinePoint, which refuses every point.
    return 0;
}

void PendingEngineOperations::ClearRouteLine() {}

void PendingEngineOperations::ShowRouteLine(int) {}

bool PendingEngineOperations::PlanRouteLine()
{
    return false;
}

bool PendingEngineOperations::IsRouteLineNavigating() const
{
    return false;
}

void PendingEngineOperations::SetRouteLineNavigation(int) {}

bool PendingEngineOperations::ControlSimulation(int, int)
{
    return false;
}

int PendingEngineOperations::GetSimulationState() const
{
    // Constant, because ControlSimulation starts nothing that could change it.
    return 0;
}

void PendingEngineOperations::SetSimulationSpeed(double kmh)
{
    // Zero, negative, NaN and 1000 or more are dropped, so the stored speed stays positive and
    // finite, and usable as a divisor.
    if (kmh > 0 && kmh < 1000)
        simulationKmh_ = kmh;
}
