#include "keldamap/navigation/SimulatedDrive.h"

#include "interface/KeldaMapConstants.h"
#include "sheet/SheetModel.h"

#include <algorithm>

namespace kelda {
namespace {

constexpr int kStepMs = 100;
// The longest step taken when the timer was held up.
constexpr double kMaxStepS = 0.5;

} // namespace

SimulatedDrive::SimulatedDrive(VehicleFunction moveVehicle, EventsFunction handle,
                               ChangedFunction changed)
    : moveVehicle_(std::move(moveVehicle)), handle_(std::move(handle)), changed_(std::move(changed))
{
    timer_.setInterval(kStepMs);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        const double seconds = double(clock_.restart()) / 1000.0;
        advance(std::min(seconds, kMaxStepS));
    });
}

SimulatedDrive::~SimulatedDrive()
{
    timer_.stop();
}

bool SimulatedDrive::start(const Route* route, double offRouteMetres)
{
    if (!simulation_.start(route))
        return false;
    // The first prompt comes with the first step, queued behind whatever announces the drive.
    guidance_.start(route, offRouteMetres);
    clock_.start();
    timer_.start();
    const GeoPoint at = simulation_.position();
    if (moveVehicle_)
        moveVehicle_(UnitsToDegrees(at.lon), UnitsToDegrees(at.lat), simulation_.course(), 0);
    changed_();
    return true;
}

bool SimulatedDrive::control(int action, const Route* route, double offRouteMetres)
{
    switch (action) {
    case SimulationAction::Start:
        return start(route, offRouteMetres);
    case SimulationAction::PlayPause:
        // Play after a stop, or before any start, drives again from the beginning.
        if (simulation_.state() == Simulation::Finished || simulation_.state() == Simulation::None)
            return start(route, offRouteMetres);
        if (!simulation_.playPause())
            return false;
        if (simulation_.state() == Simulation::Running) {
            clock_.restart();
            timer_.start();
        } else {
            timer_.stop();
        }
        changed_();
        return true;
    case SimulationAction::Stop:
        if (!simulation_.stop())
            return false;
        timer_.stop();
        guidance_.stop();
        changed_();
        return true;
    case SimulationAction::End:
        end();
        changed_();
        return true;
    default:
        return false;
    }
}

void SimulatedDrive::end()
{
    timer_.stop();
    guidance_.stop();
    simulation_.end();
}

void SimulatedDrive::advance(double seconds)
{
    if (simulation_.state() != Simulation::Running)
        return;
    // The vehicle moves while the drive still runs, even on the step that ends it, so the view
    // follows it to the end.
    GuidanceFix fix;
    const GeoPoint at =
        simulation_.route()->pointAt(simulation_.progressAfter(seconds), &fix.courseDeg);
    fix.lon = UnitsToDegrees(at.lon);
    fix.lat = UnitsToDegrees(at.lat);
    fix.speedKmh = simulation_.speedKmh();
    fix.elapsedS = seconds;
    if (moveVehicle_)
        moveVehicle_(fix.lon, fix.lat, fix.courseDeg, fix.speedKmh);
    simulation_.advance(seconds);
    handle_(guidance_.update(fix));
    if (simulation_.state() == Simulation::Finished) {
        timer_.stop();
        guidance_.stop();
    }
    changed_();
}

bool SimulatedDrive::ownsVehicle() const
{
    return simulation_.state() == Simulation::Running || simulation_.state() == Simulation::Paused;
}

} // namespace kelda
