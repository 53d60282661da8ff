/*
 * Moves a point along a borrowed route by time and speed, keeping the distance covered; position
 * and course are looked up from that distance on demand. The route must stay alive until end()
 * lets go of it.
 */
#include "keldamap/navigation/Simulation.h"

#include <algorithm>
#include <cmath>

namespace kelda {

bool Simulation::start(const Route* route)
{
    if ((state_ != None && state_ != Finished) || !route || route->empty())
        return false;
    route_ = route;
    progressM_ = 0;
    state_ = Running;
    return true;
}

bool Simulation::playPause()
{
    if (state_ == Running)
        state_ = Paused;
    else if (state_ == Paused)
        state_ = Running;
    else
        return false;
    return true;
}

bool Simulation::stop()
{
    if (state_ != Running && state_ != Paused)
        return false;
    // Route and progress stay, so position() still answers where the drive stopped.
    state_ = Finished;
    return true;
}

void Simulation::end()
{
    state_ = None;
    route_ = nullptr;
    progressM_ = 0;
}

void Simulation::setSpeed(double kmh)
{
    if (std::isfinite(kmh) && kmh > 0)
        kmh_ = std::clamp(kmh, kMinKmh, kMaxKmh);
}

double Simulation::progressAfter(double seconds) const
{
    if (state_ != Running || !route_ || !(seconds > 0))
        return progressM_;
    // At 80 km/h a step of 0.1 s adds 80 / 3.6 * 0.1, about 2.2 m; the cap lets advance() meet the
    // length exactly.
    return std::min(route_->lengthM(), progressM_ + kmh_ / 3.6 * seconds);
}

bool Simulation::advance(double seconds)
{
    if (state_ != Running || !route_ || !(seconds > 0))
        return false;
    progressM_ = progressAfter(seconds);
    if (progressM_ >= route_->lengthM())
        state_ = Finished;
    return true;
}

GeoPoint Simulation::position() const
{
    return route_ ? route_->pointAt(progressM_) : GeoPoint();
}

double Simulation::course() const
{
    double bearing = 0;
    if (route_)
        route_->pointAt(progressM_, &bearing);
    return bearing;
}

} // namespace kelda
