#pragma once

// The simulated drive as the engine runs it: the drive along a route, stepped by a timer every
// 100 ms, with guidance of its own so the prompts of the route are spoken as it goes.

#include "keldamap/navigation/Guidance.h"
#include "keldamap/navigation/Route.h"
#include "keldamap/navigation/Simulation.h"

#include <QElapsedTimer>
#include <QTimer>
#include <functional>
#include <vector>

namespace kelda {

class SimulatedDrive
{
public:
    // The vehicle moved: longitude, latitude, course (compass degrees), km/h.
    using VehicleFunction =
        std::function<void(double longitude, double latitude, double course, double speedKmh)>;
    // What the drive's guidance gives on a step.
    using EventsFunction = std::function<void(const std::vector<GuidanceEvent>& events)>;
    // The drive changed.
    using ChangedFunction = std::function<void()>;

    SimulatedDrive(VehicleFunction moveVehicle, EventsFunction handle, ChangedFunction changed);
    ~SimulatedDrive();
    SimulatedDrive(const SimulatedDrive&) = delete;
    SimulatedDrive& operator=(const SimulatedDrive&) = delete;

    // Action 0 start along `route`, 1 play/pause, 2 stop, 3 end, as ControlSimulation.
    bool control(int action, const Route* route, double offRouteMetres);
    // Ends the drive (state 0).
    void end();
    // One step (the timer's every 100 ms; tests call it directly).
    void advance(double seconds);

    // While paused or running, its vehicle is the one shown.
    bool ownsVehicle() const;
    void setSpeed(double kmh) { simulation_.setSpeed(kmh); }
    void setOffRouteDistance(double metres) { guidance_.setOffRouteDistance(metres); }
    const Simulation& simulation() const { return simulation_; }
    const Guidance& guidance() const { return guidance_; }

private:
    bool start(const Route* route, double offRouteMetres);

    VehicleFunction moveVehicle_;
    EventsFunction handle_;
    ChangedFunction changed_;
    Simulation simulation_;
    Guidance guidance_;
    QElapsedTimer clock_;
    QTimer timer_;
};

} // namespace kelda
