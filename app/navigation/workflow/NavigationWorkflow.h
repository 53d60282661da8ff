#pragma once

#include "navigation/workflow/AddressBookEntryEditor.h"

#include <QPoint>
#include <QSet>

class CKeldaMap;

// The map view's navigation workflow: route points at a clicked point,
// planning, simulated drives on the playback toolbar, GPS navigation along a
// planned route, a position route or a route line, clearing the session and
// saving a clicked point to the address book. The engine holds all navigation
// state; the workflow switches it and reads it. The GPS link and the playback
// toolbar are the running frame's (Frame()); without a frame the receiver
// counts as not connected.
class NavigationWorkflow
{
public:
    // The reserved argument passed with the route points.
    static constexpr int kPointReserved = 0;
    // Position routes and one-key navigation plan for the shortest time.
    static constexpr int kPositionRoutePreference = 2;
    static constexpr int kEntryAtScreenPoint = 1;
    static constexpr int kAddressBookMarkStyle = 5;
    static constexpr int kLabelSizeNormal = 1;

    // `savedPathNumber` is the view's: route-point changes and clearing reset it.
    NavigationWorkflow(CKeldaMap& engine, int& savedPathNumber);

    static bool IsGpsConnected();

    // Route points at a view pixel.
    void SetStartPoint(QPoint click);
    void AddViaPoint(QPoint click);
    void SetEndPoint(QPoint click);
    // `number` is 1-based, as the engine's FindViaPoint gives it.
    void DeleteViaPoint(int number);
    void ClearViaPoints();

    void PlanRoute();
    void StartSimulation();
    void PlayPause();
    void StopPlayback();
    void StartNavigation();
    void CancelNavigation();
    void ToggleAutoReroute();
    // One-key navigation to the nearest place of a kind (0 hospital ... 4
    // supermarket) from the current fix; false when not connected or refused.
    bool NavigateToNearest(int kind);
    // Opens `editor` empty and stores what it returns at the clicked pixel.
    void SaveClickedPoint(QPoint click, const AddressBookEntryEditor& editor);
    void ClearSession();

    bool IsCommandEnabled(int command) const;
    QSet<int> ViewMenuDisabled() const;

private:
    double Longitude(QPoint click) const;
    double Latitude(QPoint click) const;
    static bool CurrentFix(double& longitude, double& latitude);

    CKeldaMap& engine_;
    int& savedPathNumber_;
};
