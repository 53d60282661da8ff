/*
 * Turns a stream of fixes into tracks. Each accepted fix extends the points in memory; a new track
 * is started by the first fix after an ended one, and every twentieth point rewrites the whole
 * file. Ending hands the points to the store, which lists them, and leaves the recorder empty, the
 * state that counts as not recording.
 */
#include "keldamap/tracks/TrackRecorder.h"

#include "keldamap/tracks/TrackStore.h"

#include <QDateTime>

namespace kelda {
namespace {

// The receiver reports China time (UTC+8); names and file names use it.
constexpr int kReceiverOffsetSeconds = 8 * 3600;

} // namespace

void TrackRecorder::start(const TrackPoint& first)
{
    const QDateTime local =
        first.utcMs != kNoTime
            ? QDateTime::fromMSecsSinceEpoch(first.utcMs, Qt::OffsetFromUTC, kReceiverOffsetSeconds)
            : QDateTime::currentDateTime();
    file_ = store_.newFileName(local);
    name_ = QString::fromUtf8("轨迹 ") + local.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

void TrackRecorder::addFix(const TrackPoint& point, qint64 nowMs)
{
    if (active()) {
        const TrackPoint& last = points_.back();
        const bool timed = point.utcMs != kNoTime && last.utcMs != kNoTime;
        // Repeats leave before the arrival time is updated, so a receiver that keeps sending the
        // same fix still counts as quiet. Two untimed fixes are compared by position instead.
        if (timed && point.utcMs == last.utcMs)
            return;
        if (!timed && point.longitude == last.longitude && point.latitude == last.latitude)
            return;
        if (nowMs - lastArrivalMs_ > kQuietMs ||
            (timed && (point.utcMs < last.utcMs || point.utcMs - last.utcMs > kGapMs)))
            end();
    }
    if (!active())
        start(point);
    points_.push_back(point);
    lastArrivalMs_ = nowMs;
    if (points_.size() % kSaveEveryPoints == 0)
        store_.writeFile(file_, {name_, {points_}});
}

void TrackRecorder::endIfQuiet(qint64 nowMs)
{
    if (active() && nowMs - lastArrivalMs_ > kQuietMs)
        end();
}

int TrackRecorder::end()
{
    if (!active())
        return -1;
    int index = -1;
    if (points_.size() >= std::size_t(kMinPoints)) {
        Track track{file_, name_, store_.nextColor(), {std::move(points_)}};
        if (store_.add(std::move(track)))
            index = store_.count() - 1;
    } else {
        store_.discardFile(file_);
    }
    // The points may have been moved into the track; clearing them makes active() false, so the
    // next fix starts a new one.
    points_.clear();
    file_.clear();
    name_.clear();
    return index;
}

} // namespace kelda
