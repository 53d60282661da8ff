#pragma once

// Replays a stored track: a vehicle drives along it on the track's own clock. Where the points
// carry times the replay keeps their pace (pauses longer than kMaxPauseMs are cut short), where
// they do not it drives at kUntimedKmh. Segments follow each other without a pause.
//
// States: 0 none, 1 paused, 2 running, 3 finished. start: -> 2. Action 1 (play/pause): 2 -> 1,
// 1 -> 2, 3 -> 2 from the beginning. Action 2 (stop, arg = ms over which the vehicle fades):
// 1 or 2 -> 3. Action 3 (end): any -> 0, the vehicle is gone. Reaching the last point -> 3 with
// the vehicle left there.

#include "interface/KeldaMapConstants.h"
#include "keldamap/tracks/GpxFile.h"

#include <vector>

namespace kelda {

class TrackReplay
{
public:
    enum State
    {
        None = PlaybackState::None,
        Paused = PlaybackState::Paused,
        Running = PlaybackState::Running,
        Finished = PlaybackState::Finished,
    };
    static constexpr qint64 kMaxPauseMs = 10000;
    static constexpr double kUntimedKmh = 60;

    // `speed` is a multiple of the track's own pace (1 = as driven); values <= 0 count as 1.
    // False for a track without points.
    bool start(const std::vector<TrackSegment>& segments, double speed);
    bool control(int action, int arg);
    // Moves the replay's clock on by `ms` of real time.
    void advance(qint64 ms);

    State state() const { return state_; }
    // Where the vehicle is and which way it heads (degrees from north); false when there is no
    // vehicle to show.
    bool vehicle(double& lon, double& lat, double& course) const;
    // 1 while shown, falling to 0 over the fade after a stop.
    double opacity() const;
    // True while the replay or the vehicle's fade still changes what is drawn.
    bool animating() const;

private:
    struct Stop
    {
        double lon, lat;
        double atMs;        // on the replay's clock
        bool joinsPrevious; // false at the first point of a segment
    };

    std::vector<Stop> stops_;
    State state_ = None;
    double speed_ = 1;
    double clockMs_ = 0;
    qint64 fadeMs_ = 0;
    qint64 fadeLeftMs_ = 0;
};

} // namespace kelda
