#pragma once

// A simulated drive along a route at a steady speed: the state machine of the playback toolbar
// and the vehicle's position as time passes.
//
//   None (0) --start--> Running (2) <--play/pause--> Paused (1)
//   Running or Paused --stop, or the end of the route--> Finished (3) --start--> Running
//   any --end--> None

#include "interface/KeldaMapConstants.h"
#include "keldamap/navigation/Route.h"

namespace kelda {

class Simulation
{
public:
    enum State
    {
        None = PlaybackState::None,
        Paused = PlaybackState::Paused,
        Running = PlaybackState::Running,
        Finished = PlaybackState::Finished,
    };
    static constexpr double kMinKmh = 1;
    static constexpr double kMaxKmh = 1000;

    // Starts from the route's beginning; false without a route or while a drive is under way.
    bool start(const Route* route);
    bool playPause();
    bool stop();
    void end();

    State state() const { return state_; }
    const Route* route() const { return route_; }
    void setSpeed(double kmh);
    double speedKmh() const { return kmh_; }

    // Drives on for `seconds` while running; true when the vehicle moved. Reaching the end of
    // the route finishes the drive.
    bool advance(double seconds);
    // Where along the route the drive will be after `seconds` more.
    double progressAfter(double seconds) const;
    double progressM() const { return progressM_; }
    GeoPoint position() const;
    double course() const;

private:
    const Route* route_ = nullptr;
    State state_ = None;
    double kmh_ = 80;
    double progressM_ = 0;
};

} // namespace kelda
