#pragma once

// The engine operations of the families still to be built in the control: routing and guidance,
// the route line and playback. Each one refuses (false, -1, 0, an empty text, no data) in the way
// its caller treats as "nothing there", so the program runs with them; the settings among them
// (route preference, off-route distance, automatic re-routing, simulation speed) already keep
// what was set. The control derives
// from this class; an engine family is built by overriding its operations there.

#include "engine/KeldaMap.h"

class PendingEngineOperations : public CKeldaMap
{
public:
    // Route points and planning
    bool SetStartPoint(double longitude, double latitude, int reserved, int snap,
                       const QString& label) override;
    bool AddViaPoint(double longitude, double latitude, int reserved,
                     const QString& label) override;
    bool SetEndPoint(double longitude, double latitude, int reserved, int snap,
                     const QString& label) override;
    void ClearRoutePoints() override;
    bool HasStartPoint() const override;
    bool HasDestination() const override;
    int FindViaPoint(double longitude, double latitude) const override;
    bool DeleteViaPoint(int number) override;
    void ClearViaPoints() override;
    bool PlanRoute() override;
    bool HasRoute() const override;
    void ClearRoute() override;
    void SetRoutePreference(int preference) override;
    double GetOffRouteDistance() const override;
    void SetOffRouteDistance(double metres) override;
    bool GetAutoReroute() const override;
    void SetAutoReroute(bool on) override;
    const std::uint8_t* GetRouteData(int& length) override;
    void ReleaseRouteData() override;
    int PutRouteDataByte(int byte) override;
    bool FinishRouteData() override;

    // Navigation
    bool IsRouteNavigating() const override;
    void SetRouteNavigation(int on) override;
    bool NavigateFromPosition(double longitude, double latitude, int preference) override;
    bool NavigateToNearest(double longitude, double latitude, int preference, int kind) override;
    bool HasPositionRoute() const override;
    bool IsPositionRouteNavigating() const override;
    void SetPositionRouteNavigation(int on) override;
    int GetRoadBookCount() override;
    QString GetRoadBookItem(int row, int& turnCode, int& distance) override;
    void ReleaseRoadBook() override;

    // Route line
    bool AddRouteLinePoint(double longitude, double latitude, const QString& name,
                           int mode) override;
    bool DeleteRouteLinePoint(int number) override;
    bool RenameRouteLinePoint(int number, const QString& name) override;
    bool SwapRouteLinePoints(int first, int second) override;
    int FindRouteLinePoint(double longitude, double latitude) const override;
    int GetRouteLinePointCount() const override;
    void ClearRouteLine() override;
    void ShowRouteLine(int show) override;
    bool PlanRouteLine() override;
    bool IsRouteLineNavigating() const override;
    void SetRouteLineNavigation(int on) override;

    // Playback
    bool ControlSimulation(int action, int arg) override;
    int GetSimulationState() const override;
    void SetSimulationSpeed(double kmh) override;

protected:
    int routePreference_ = 1;     // 1 shortest distance, 2 shortest time
    double offRouteMetres_ = 100; // the settings dialog offers 70..400 m
    bool autoReroute_ = true;
    double simulationKmh_ = 80;
};
