#pragma once

// Records the track being driven: fixes extend the current track, which is saved to its file
// every few points (so a crash keeps nearly all of it; the next start lists the file) and listed
// in the store when it ends. A track ends when recording stops, when no fix has come for a minute
// (the receiver went quiet) or when the receiver's clock jumps by more than a minute.

#include "keldamap/tracks/GpxFile.h"

#include <QString>

namespace kelda {

class TrackStore;

class TrackRecorder
{
public:
    static constexpr qint64 kQuietMs = 60000;
    static constexpr qint64 kGapMs = 60000;
    static constexpr int kSaveEveryPoints = 20;
    // A track of fewer points shows nothing and is dropped.
    static constexpr int kMinPoints = 2;

    explicit TrackRecorder(TrackStore& store) : store_(store) {}

    // `nowMs` is a monotonic clock reading, `point.utcMs` the receiver's time if known. A fix at
    // the time, or without time at the position, of the last point adds nothing.
    void addFix(const TrackPoint& point, qint64 nowMs);
    // Ends the track when its last fix came more than kQuietMs before `nowMs`.
    void endIfQuiet(qint64 nowMs);
    // Ends the current track; returns its index in the store, or -1 when it was dropped or none
    // was being recorded.
    int end();

    bool active() const { return !points_.empty(); }
    const TrackSegment& points() const { return points_; }

private:
    void start(const TrackPoint& first);

    TrackStore& store_;
    TrackSegment points_;
    QString file_;
    QString name_;
    qint64 lastArrivalMs_ = 0;
};

} // namespace kelda
