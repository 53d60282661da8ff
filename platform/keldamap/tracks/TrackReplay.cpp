/*
 * Lays a track out as stops on one replay clock and moves a vehicle along them. start() turns all
 * segments into a single list with rising times, advance() moves the clock or, after a stop, runs
 * down the fade, and vehicle() works out position and heading from the clock each time it is
 * asked. Outside the None state the list has at least one stop, which the code relies on when it
 * reads the last one.
 */
#include "keldamap/tracks/TrackReplay.h"

#include "sheet/GeoMath.h"

#include <algorithm>
#include <cmath>

namespace kelda {
namespace {

// Longitude degrees shrink towards the poles, so they are scaled by the cosine of the mean
// latitude. With the east part first, atan2 counts clockwise from north: due east gives 90, due
// west gives -90 and so 270.
double CourseDegrees(double lon1, double lat1, double lon2, double lat2)
{
    const double dx = (lon2 - lon1) * std::cos((lat1 + lat2) / 2 * kPi / 180);
    const double dy = lat2 - lat1;
    const double deg = std::atan2(dx, dy) * 180 / kPi;
    return deg < 0 ? deg + 360 : deg;
}

} // namespace

bool TrackReplay::start(const std::vector<TrackSegment>& segments, double speed)
{
    // Built aside, so a track without points returns false and leaves a replay already under way
    // untouched.
    std::vector<Stop> stops;
    for (const TrackSegment& segment : segments)
        for (std::size_t i = 0; i < segment.size(); ++i) {
            const TrackPoint& p = segment[i];
            double at = 0;
            if (!stops.empty()) {
                // The first point of a later segment gets the same time as the last point before
                // it: the vehicle jumps across the gap in no time.
                at = stops.back().atMs;
                if (i > 0) {
                    const TrackPoint& q = segment[i - 1];
                    // A gap of 25 s counts as 10 s, and a clock that went backwards counts as 0,
                    // which keeps the times in ascending order for the search in vehicle().
                    if (p.utcMs != kNoTime && q.utcMs != kNoTime)
                        at += double(std::clamp<qint64>(p.utcMs - q.utcMs, 0, kMaxPauseMs));
                    else
                        at += DistanceMetres(q.longitude, q.latitude, p.longitude, p.latitude) /
                              (kUntimedKmh / 3.6) * 1000;
                }
            }
            stops.push_back({p.longitude, p.latitude, at, i > 0});
        }
    if (stops.empty())
        return false;
    stops_ = std::move(stops);
    speed_ = speed > 0 && std::isfinite(speed) ? speed : 1;
    clockMs_ = 0;
    fadeMs_ = fadeLeftMs_ = 0;
    // A track with no duration, such as a single point, is finished at once with its vehicle
    // standing there.
    state_ = stops_.back().atMs > 0 ? Running : Finished;
    return true;
}

bool TrackReplay::control(int action, int arg)
{
    switch (action) {
    case ReplayAction::PlayPause:
        if (state_ == Running)
            state_ = Paused;
        else if (state_ == Paused)
            state_ = Running;
        else if (state_ == Finished) {
            clockMs_ = 0;
            fadeMs_ = fadeLeftMs_ = 0;
            state_ = stops_.back().atMs > 0 ? Running : Finished;
        } else
            return false;
        return true;
    case ReplayAction::Stop:
        if (state_ != Running && state_ != Paused)
            return false;
        state_ = Finished;
        fadeMs_ = fadeLeftMs_ = std::max(0, arg);
        // 0 means that no fade was asked for and the vehicle is fully shown; -1 means that it has
        // gone. Without the difference a stop with arg 0 would leave it standing.
        if (fadeMs_ == 0)
            fadeLeftMs_ = -1; // gone at once
        return true;
    case ReplayAction::End:
        if (state_ == None)
            return false;
        state_ = None;
        stops_.clear();
        return true;
    default:
        return false;
    }
}

void TrackReplay::advance(qint64 ms)
{
    if (ms <= 0)
        return;
    if (state_ == Running) {
        clockMs_ += double(ms) * speed_;
        if (clockMs_ >= stops_.back().atMs) {
            clockMs_ = stops_.back().atMs;
            state_ = Finished;
        }
    } else if (state_ == Finished && fadeLeftMs_ > 0) {
        // A fade that runs out also ends at -1, or opacity() would still have to tell it from a
        // vehicle that never faded.
        fadeLeftMs_ = std::max<qint64>(0, fadeLeftMs_ - ms);
        if (fadeLeftMs_ == 0)
            fadeLeftMs_ = -1;
    }
}

double TrackReplay::opacity() const
{
    if (state_ == None || fadeLeftMs_ < 0)
        return 0;
    return fadeMs_ > 0 ? double(fadeLeftMs_) / double(fadeMs_) : 1.0;
}

bool TrackReplay::animating() const
{
    return state_ == Running || (state_ == Finished && fadeLeftMs_ > 0);
}

bool TrackReplay::vehicle(double& lon, double& lat, double& course) const
{
    if (stops_.empty() || opacity() <= 0)
        return false;
    // The last stop at or before the clock, and the one after it.
    const auto next = std::upper_bound(stops_.begin(), stops_.end(), clockMs_,
                                       [](double t, const Stop& s) { return t < s.atMs; });
    const Stop& a = next == stops_.begin() ? *next : *(next - 1);
    const Stop* b = next != stops_.end() && next->joinsPrevious ? &*next : nullptr;
    if (b && b->atMs > a.atMs) {
        // With stops at 1000 and 3000 ms and the clock at 1500, f is 0.25: a quarter of the way
        // along the piece.
        const double f = (clockMs_ - a.atMs) / (b->atMs - a.atMs);
        lon = a.lon + (b->lon - a.lon) * f;
        lat = a.lat + (b->lat - a.lat) * f;
    } else {
        lon = a.lon;
        lat = a.lat;
    }
    // Heading: along the piece driven now, else the last piece of the segment that moved, else
    // (before the vehicle has moved) the first piece ahead that moves.
    course = 0;
    const std::size_t at = std::size_t(&a - stops_.data());
    auto moves = [&](std::size_t end) {
        const Stop& from = stops_[end - 1];
        const Stop& to = stops_[end];
        if (from.lon == to.lon && from.lat == to.lat)
            return false;
        course = CourseDegrees(from.lon, from.lat, to.lon, to.lat);
        return true;
    };
    // Pieces are named by the stop they end at. The walk back halts at the first stop of the
    // segment, so the heading never comes from the jump between two segments.
    for (std::size_t end = at + (b ? 1 : 0); end > 0 && stops_[end].joinsPrevious; --end)
        if (moves(end))
            return true;
    for (std::size_t end = at + 1; end < stops_.size() && stops_[end].joinsPrevious; ++end)
        if (moves(end))
            return true;
    return true;
}

} // namespace kelda
