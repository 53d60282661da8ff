#pragma once

// The navigation half of the map engine: route points, planning, stored route data, the road
// book, guidance from GPS fixes with spoken prompts and re-routing, route lines and the
// simulated drive. The control forwards the engine operations of these families here, one to
// one, and draws the overlays with Paint.
//
// Constants, as this engine reads them:
//   SetStartPoint / SetEndPoint   `snap` 1 moves the flag onto the nearest road (within 3 km),
//                                 0 leaves it where it was put; `reserved` is ignored. Via points
//                                 always snap. Routes always start and end on a road.
//   SetRoutePreference            1 shortest distance, 2 shortest time; anything else is ignored.
//   NavigateFromPosition,         `preference` 1 or 2 as above; any other value keeps the
//   NavigateToNearest             preference set last. Kinds 0 hospital, 1 fuel station,
//                                 2 parking, 3 expressway entrance, 4 supermarket (nearest of up
//                                 to five within 50 km, by route).
//   Set…Navigation                non-zero on, 0 off. One navigation runs at a time: switching
//                                 one on switches the others off.
//   AddRouteLinePoint             `mode` 1 read from a file, 2 placed by hand (kept, not used).
//   FindViaPoint,                 the flag or waypoint within 14 pixels of the point on screen,
//   FindRouteLinePoint            the nearest if several; 1-based, -1 when none.
//   ControlSimulation             action 0 start (from the beginning of the planned route, or
//                                 the position route when there is none), 1 play/pause (after a
//                                 stop, or with no drive, the same as start), 2 stop
//                                 (the vehicle stays where it is, state 3), 3 end (state 0);
//                                 `arg` is reserved, pass 0.
//   SetSimulationSpeed            km/h, 1 to 1000.
//   GetRoadBookItem               distances in metres.
//   PutRouteDataByte              -1 refuses the byte (and all after it until ClearRoute or
//                                 FinishRouteData); otherwise the number of bytes taken.
//
// Threads: the road network is built on a worker as soon as the sheets change, and routes are
// planned there too. Route points snap onto the newest network built (the previous one while a
// new one is under way) and snap again when the next one is ready. PlanRoute,
// NavigateFromPosition and NavigateToNearest wait for the network and the plan (a busy cursor
// shows while a network is still being built), as their callers need the answer.
// A re-route on leaving the route does not wait: fixes that come meanwhile are held and guide on
// the new route, in order, once it is handed back.

#include "keldamap/navigation/Guidance.h"
#include "keldamap/navigation/GuidancePanel.h"
#include "keldamap/navigation/Rerouter.h"
#include "keldamap/navigation/RoadBook.h"
#include "keldamap/navigation/RoadNetwork.h"
#include "keldamap/navigation/Route.h"
#include "keldamap/navigation/RouteAssembler.h"
#include "keldamap/navigation/RouteDataTransfer.h"
#include "keldamap/navigation/RouteLineNavigator.h"
#include "keldamap/navigation/RoutePlanner.h"
#include "keldamap/navigation/RoutePoints.h"
#include "keldamap/navigation/Router.h"
#include "keldamap/navigation/SimulatedDrive.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QString>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kelda {

class MapData;
class Viewport;

// The loaded sheets' road graphs with their coverages, as the engine layers them.
std::vector<NetworkSheet> NetworkSheetsOf(const MapData& map);

class NavigationEngine
{
public:
    // Speaks and shows a prompt; flag 1 interrupts, 0 queues.
    using SpeakFunction = std::function<void(const QString& text, int flag)>;
    // The simulated vehicle moved: longitude, latitude, course (compass degrees), km/h.
    using VehicleFunction =
        std::function<void(double longitude, double latitude, double course, double speedKmh)>;
    // The overlays changed.
    using RepaintFunction = std::function<void()>;

    // `map` must outlive the engine; its road graph is built again whenever it changes.
    NavigationEngine(const MapData& map, SpeakFunction speak, VehicleFunction moveVehicle,
                     RepaintFunction repaint);
    ~NavigationEngine();
    NavigationEngine(const NavigationEngine&) = delete;
    NavigationEngine& operator=(const NavigationEngine&) = delete;

    // --- Route points and planning
    bool SetStartPoint(double longitude, double latitude, int reserved, int snap,
                       const QString& label);
    bool AddViaPoint(double longitude, double latitude, int reserved, const QString& label);
    bool SetEndPoint(double longitude, double latitude, int reserved, int snap,
                     const QString& label);
    void ClearRoutePoints();
    bool HasStartPoint() const;
    bool HasDestination() const;
    int FindViaPoint(double longitude, double latitude, const Viewport& viewport) const;
    bool DeleteViaPoint(int number);
    void ClearViaPoints();
    bool PlanRoute();
    bool HasRoute() const;
    // Clears the planned and the position route and ends their navigation and simulation.
    void ClearRoute();
    void SetRoutePreference(int preference);
    int GetRoutePreference() const { return static_cast<int>(preference_); }
    double GetOffRouteDistance() const;
    void SetOffRouteDistance(double metres);
    bool GetAutoReroute() const;
    void SetAutoReroute(bool on);
    const std::uint8_t* GetRouteData(int& length);
    void ReleaseRouteData();
    int PutRouteDataByte(int byte);
    bool FinishRouteData();

    // --- Navigation
    bool IsRouteNavigating() const;
    void SetRouteNavigation(int on);
    bool NavigateFromPosition(double longitude, double latitude, int preference);
    bool NavigateToNearest(double longitude, double latitude, int preference, int kind);
    bool HasPositionRoute() const;
    bool IsPositionRouteNavigating() const;
    void SetPositionRouteNavigation(int on);
    // Of the planned route, or the position route when there is no planned one.
    int GetRoadBookCount();
    QString GetRoadBookItem(int row, int& turnCode, int& distance);
    void ReleaseRoadBook();

    // --- Route line
    bool AddRouteLinePoint(double longitude, double latitude, const QString& name, int mode);
    bool DeleteRouteLinePoint(int number);
    bool RenameRouteLinePoint(int number, const QString& name);
    bool SwapRouteLinePoints(int first, int second);
    int FindRouteLinePoint(double longitude, double latitude, const Viewport& viewport) const;
    int GetRouteLinePointCount() const;
    void ClearRouteLine();
    void ShowRouteLine(int show);
    bool PlanRouteLine();
    bool IsRouteLineNavigating() const;
    void SetRouteLineNavigation(int on);

    // --- Playback
    bool ControlSimulation(int action, int arg);
    int GetSimulationState() const;
    void SetSimulationSpeed(double kmh);
    double GetSimulationSpeed() const { return drive_.simulation().speedKmh(); }

    // --- What the control calls besides the operations
    // The sheets were loaded or changed: starts building their road network.
    void OnMapChanged();
    // Every fix the receiver gives (SetGpsFix); course in compass degrees, speed in km/h.
    // `elapsedS`, the time since the fix before, is measured when not given (tools replaying
    // fixes give it).
    void OnGpsFix(double longitude, double latitude, double course, double speedKmh,
                  double elapsedS = std::nan(""));
    // Draws routes, flags, the route line and the next-manoeuvre panel over the map.
    void Paint(QPainter& painter, const Viewport& viewport, bool night) const;
    // A navigation or a simulated drive is under way: the view follows the vehicle.
    bool Guiding() const;
    // While a simulated drive is paused or running, its vehicle is the one shown: the control
    // keeps real fixes from moving it.
    bool SimulationOwnsVehicle() const;
    // One step of the simulated drive (the timer calls it every 100 ms; tests call it directly).
    void AdvanceSimulation(double seconds);

    // A navigation (not a simulated drive) is switched on.
    bool Navigating() const { return mode_ != Mode::None; }
    // What the planned route and the route line cover; empty without them.
    GeoBox plannedRouteBounds() const;
    GeoBox routeLineBounds() const;
    // What the guidance panel shows at `now`; hidden while nothing is driven.
    GuidancePanel guidancePanel(const QDateTime& now) const;
    // Waits for the planning under way and applies what it gives (tools replaying fixes call it
    // after each fix so that re-routes land where they would on the road).
    void FinishPlanning();
    // A re-route is under way; fixes are held until it comes back.
    bool Rerouting() const { return rerouter_.underWay(); }

    // For tests and tools.
    const Route* plannedRoute() const { return planned_.get(); }
    const Route* positionRoute() const { return position_.get(); }
    const Guidance& guidance() const { return guidance_; }
    const Guidance& simulationGuidance() const { return drive_.guidance(); }
    const Simulation& simulation() const { return drive_.simulation(); }

private:
    enum class Mode
    {
        None,
        Planned,
        Position,
        Line,
    };

    // Starts building the network when the map changed since the last build.
    void refreshNetwork();
    // refreshNetwork() and waits for the build.
    void awaitNetwork();
    void adoptNetwork(std::shared_ptr<const PlanningNetwork> network);
    RoadPosition snapToNetwork(GeoPoint p) const;
    std::optional<RoutePoint> makePoint(double lon, double lat, const QString& label, bool snap);
    // Plans through `stops` on the worker and waits; speaks why when it cannot.
    std::unique_ptr<Route> plan(std::vector<PlannedStop> stops, RoutePreference preference,
                                double startCourse);
    QString failureText(const PlanOutcome& outcome, const std::vector<PlannedStop>& stops) const;
    RoutePreference preferenceOf(int preference) const;
    // The vehicle's course when the last fix was taken near the point and moving, else NaN.
    double headingAt(double longitude, double latitude) const;
    void routePointsChanged();
    void setPlanned(std::unique_ptr<Route> route);
    void setPosition(std::unique_ptr<Route> route);
    void navigate(Mode mode);
    void handle(const std::vector<GuidanceEvent>& events, bool simulated);
    void guide(const GuidanceFix& fix);
    Route* guidedRoute() const;
    // Of the planned route, or the position route when there is none.
    const Route* shownRoute() const;
    void changed();

    const MapData& map_;
    SpeakFunction speak_;
    VehicleFunction moveVehicle_;
    RepaintFunction repaint_;

    std::uint64_t networkGeneration_ = ~0ull; // of the map the last build was asked for
    std::shared_ptr<const PlanningNetwork> network_ = std::make_shared<PlanningNetwork>();

    RoutePoints points_;
    RoutePreference preference_ = RoutePreference::Distance;
    double offRouteM_ = 100;
    bool autoReroute_ = true;

    std::unique_ptr<Route> planned_;
    std::unique_ptr<Route> position_;
    Mode mode_ = Mode::None;
    Guidance guidance_;
    bool hasFix_ = false;
    GuidanceFix lastFix_;
    QElapsedTimer fixClock_; // time between the receiver's fixes

    RouteDataTransfer routeData_;
    std::vector<RoadBookRow> roadBook_;

    RouteLineNavigator line_;

    SimulatedDrive drive_;
    Rerouter rerouter_;
    // Last: its worker stops and its hand-offs are dropped before the rest goes.
    RoutePlanner planner_{
        [this](std::shared_ptr<const PlanningNetwork> n) { adoptNetwork(std::move(n)); }};
};

} // namespace kelda
