/*
 * Connects the stored tracks, the recorder, the road snapper and the replay with the host's view.
 * A GPS fix is checked, optionally moved onto a road and handed to the recorder; one timer
 * advances the replay and another ends a recording once fixes stop coming. The paint methods draw
 * from this state, and changes that show on the map ask the host for a repaint. overview_ is the
 * index of the highlighted track or -1, and has to follow deletions in the store.
 */
#include "keldamap/tracks/TrackEngine.h"

#include "keldamap/core/MapData.h"
#include "keldamap/core/Viewport.h"
#include "keldamap/tracks/OverlayPainter.h"
#include "sheet/GeoMath.h"

#include <QDateTime>
#include <QDir>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace kelda {
namespace {

// Sets just the frame rate; the replay advances by the time measured between ticks.
constexpr int kReplayFrameMs = 100;
constexpr int kQuietCheckMs = 5000;
// The receiver reports China time (UTC+8).
constexpr int kReceiverOffsetSeconds = 8 * 3600;

const QColor kStartColor(0x2E, 0x9E, 0x44);
const QColor kEndColor(0xD3, 0x2F, 0x2F);

// Two-digit years count from 2000, and the offset can change the date: 24-01-01 07:30:00 becomes
// 2023-12-31 23:30:00 UTC. An impossible date or time gives kNoTime, and OnGpsFix still records
// the point.
qint64 ReceiverTimeToUtcMs(int year, int month, int day, int hour, int minute, int second)
{
    if (year >= 0 && year < 100)
        year += 2000;
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    if (!date.isValid() || !time.isValid())
        return kNoTime;
    return QDateTime(date, time, Qt::OffsetFromUTC, kReceiverOffsetSeconds).toMSecsSinceEpoch();
}

} // namespace

TrackEngine::TrackEngine(const MapData& data, const QString& programFolder, TrackEngineHost host)
    : data_(data), host_(std::move(host)),
      tracks_(QDir(programFolder).filePath(QStringLiteral("tracks"))), recorder_(tracks_)
{
    // Fixes are stamped and silence is measured with this one clock, so the two can be compared.
    // Neither timer starts here: the first recorded fix starts one, a replay the other.
    clock_.start();
    replayTimer_.setInterval(kReplayFrameMs);
    QObject::connect(&replayTimer_, &QTimer::timeout, &replayTimer_, [this] { replayTick(); });
    quietTimer_.setInterval(kQuietCheckMs);
    QObject::connect(&quietTimer_, &QTimer::timeout, &quietTimer_,
                     [this] { CheckReceiverQuiet(clock_.elapsed()); });
}

TrackEngine::~TrackEngine()
{
    // Members are destroyed after this body, so the recording ends while the track store still
    // exists.
    recorder_.end();
}

void TrackEngine::repaint() const
{
    if (host_.repaint)
        host_.repaint();
}

// ---- Tracks -----------------------------------------------------------------------------------

bool TrackEngine::GetShowTrack() const
{
    return tracks_.switches().show;
}

void TrackEngine::SetShowTrack(bool on)
{
    // The switches are set as a whole, so a copy is changed to preserve the other two.
    TrackSwitches s = tracks_.switches();
    s.show = on;
    tracks_.setSwitches(s);
    repaint();
}

bool TrackEngine::GetCorrectTrack() const
{
    return tracks_.switches().correct;
}

// Affects fixes still to come; points already recorded stay where they are, so there is nothing to
// repaint.
void TrackEngine::SetCorrectTrack(bool on)
{
    TrackSwitches s = tracks_.switches();
    s.correct = on;
    tracks_.setSwitches(s);
}

bool TrackEngine::GetRecordTrack() const
{
    return tracks_.switches().record;
}

void TrackEngine::SetRecordTrack(bool on)
{
    TrackSwitches s = tracks_.switches();
    s.record = on;
    tracks_.setSwitches(s);
    // Switching on starts nothing by itself: the next accepted fix does.
    if (!on) {
        recorder_.end();
        quietTimer_.stop();
        repaint();
    }
}

int TrackEngine::GetTrackCount() const
{
    return tracks_.count();
}

QString TrackEngine::GetTrackName(int track) const
{
    const Track* t = tracks_.track(track);
    return t ? t->name : QString();
}

void TrackEngine::SetTrackName(int track, const QString& name)
{
    tracks_.setName(track, name);
}

// An unknown track gives 0, which is also the value of black.
std::uint32_t TrackEngine::GetTrackColor(int track) const
{
    const Track* t = tracks_.track(track);
    return t ? t->color : 0;
}

void TrackEngine::SetTrackColor(int track, int red, int green, int blue)
{
    auto component = [](int c) { return c >= 0 && c <= 255; };
    // One component out of range rejects the whole colour. Otherwise they are packed as 0xRRGGBB:
    // 211, 47, 47 gives 0xD32F2F.
    if (!component(red) || !component(green) || !component(blue))
        return;
    if (tracks_.setColor(track, std::uint32_t(red) << 16 | std::uint32_t(green) << 8 |
                                    std::uint32_t(blue)))
        repaint();
}

bool TrackEngine::DeleteTrack(int track)
{
    if (!tracks_.remove(track))
        return false;
    // Later tracks move down by one. With overview_ at 3, deleting track 1 makes it 2 and deleting
    // track 3 clears it.
    if (overview_ == track)
        overview_ = -1;
    else if (overview_ > track)
        --overview_;
    repaint();
    return true;
}

void TrackEngine::ClearTracks()
{
    tracks_.clear();
    overview_ = -1;
    repaint();
}

void TrackEngine::PrepareOverview()
{
    replay_.control(3, 0);
    replayTimer_.stop();
    // Keeps the vehicle hidden through HidesVehicle until the overview is switched off or a replay
    // starts. Choosing a track for the overview does not clear it.
    preparingOverview_ = true;
    repaint();
}

void TrackEngine::SetTrackOverview(int track, int show, int fit)
{
    if (show == 0) {
        overview_ = -1;
        preparingOverview_ = false;
        repaint();
        return;
    }
    // An unknown track leaves the present overview as it is.
    const Track* t = tracks_.track(track);
    if (!t)
        return;
    overview_ = track;
    if (fit == 1 && host_.fitView) {
        // The box starts inside out so that the first point sets all four sides. Points (10, 50)
        // and (12, 49) give west 10, south 49, east 12 and north 50.
        double west = 180, south = 90, east = -180, north = -90;
        for (const TrackSegment& segment : t->segments)
            for (const TrackPoint& p : segment) {
                west = std::min(west, p.longitude);
                east = std::max(east, p.longitude);
                south = std::min(south, p.latitude);
                north = std::max(north, p.latitude);
            }
        host_.fitView(west, south, east, north);
    }
    repaint();
}

bool TrackEngine::StartTrackReplay(int track, int follow, int speed)
{
    const Track* t = tracks_.track(track);
    // A refused start returns before the overview and the follow setting are changed.
    if (!t || !replay_.start(t->segments, speed))
        return false;
    overview_ = -1;
    preparingOverview_ = false;
    followReplay_ = follow == 1;
    double lon, lat, course;
    // The position is used only after vehicle() has returned true. The scale is passed once here;
    // the ticks that follow pass 0 in its place.
    if (followReplay_ && host_.centreOn && replay_.vehicle(lon, lat, course))
        host_.centreOn(lon, lat, kReplayMetresPerPixel);
    replayClock_.start();
    if (replay_.animating())
        replayTimer_.start();
    repaint();
    return true;
}

bool TrackEngine::ControlTrackReplay(int action, int arg)
{
    if (!replay_.control(action, arg))
        return false;
    if (replay_.animating()) {
        // Restarting the clock leaves out the time the replay stood still; otherwise a pause of a
        // minute would make the first tick jump ahead by a minute.
        replayClock_.start();
        replayTimer_.start();
    } else {
        replayTimer_.stop();
    }
    repaint();
    return true;
}

int TrackEngine::GetTrackReplayState() const
{
    return replay_.state();
}

void TrackEngine::replayTick()
{
    // restart() returns the time since the last tick and begins the next interval, so a tick
    // arriving after 250 ms advances the replay by 250 and not by 100.
    AdvanceReplay(replayClock_.restart());
}

void TrackEngine::AdvanceReplay(qint64 ms)
{
    replay_.advance(ms);
    double lon, lat, course;
    // The view follows only while the state is Running, checked after the advance because that may
    // change it.
    if (followReplay_ && host_.centreOn && replay_.state() == TrackReplay::Running &&
        replay_.vehicle(lon, lat, course))
        host_.centreOn(lon, lat, 0);
    if (!replay_.animating())
        replayTimer_.stop();
    repaint();
}

bool TrackEngine::HidesVehicle() const
{
    return overview_ >= 0 || preparingOverview_ || replay_.state() != TrackReplay::None;
}

// ---- Fixes ------------------------------------------------------------------------------------

void TrackEngine::OnGpsFix(double longitude, double latitude, double, double, double, int year,
                           int month, int day, int hour, int minute, int second, int, int,
                           int record)
{
    if (record != 1 || !GetRecordTrack() || !ValidLonLat(longitude, latitude))
        return;
    TrackPoint point{longitude, latitude,
                     ReceiverTimeToUtcMs(year, month, day, hour, minute, second)};
    if (GetCorrectTrack()) {
        // The index is built on the first fix that needs it and again once the map data has
        // changed, so other fixes do not pay for it.
        if (!snapper_.built() || snapper_.generation() != data_.generation())
            snapper_.build(data_);
        // The result is ignored on purpose of the flow: with no road near enough the point keeps
        // its position and is recorded all the same.
        snapper_.snap(point.longitude, point.latitude);
    }
    // The engine's clock is passed along with the point, so silence can be measured even when the
    // receiver sends no valid date.
    recorder_.addFix(point, clock_.elapsed());
    if (!quietTimer_.isActive())
        quietTimer_.start();
    if (GetShowTrack())
        repaint();
}

void TrackEngine::CheckReceiverQuiet(qint64 nowMs)
{
    recorder_.endIfQuiet(nowMs);
    // With no recording left there is nothing to watch; the next recorded fix starts the timer
    // again.
    if (!recorder_.active()) {
        quietTimer_.stop();
        repaint();
    }
}

// ---- Drawing ----------------------------------------------------------------------------------

void TrackEngine::PaintTracks(QPainter& p, const Viewport& vp) const
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (GetShowTrack()) {
        for (int i = 0; i < tracks_.count(); ++i) {
            const Track& t = *tracks_.track(i);
            // The overviewed track is left for later, so that it lies on top of the others.
            if (i != overview_)
                overlay::DrawTrack(p, vp, t.segments.data(), t.segments.size(), QColor(t.color), 3);
        }
        if (recorder_.active())
            overlay::DrawTrack(p, vp, &recorder_.points(), 1, QColor(tracks_.nextColor()), 3);
    }
    // Drawn even when tracks are switched off. This relies on track() returning null for -1.
    if (const Track* t = tracks_.track(overview_)) {
        overlay::DrawTrack(p, vp, t->segments.data(), t->segments.size(), QColor(t->color), 5);
        QPointF at;
        // Requires at least one segment, with points in the first and the last.
        const TrackPoint& first = t->segments.front().front();
        const TrackPoint& last = t->segments.back().back();
        if (overlay::ScreenOf(vp, first.longitude, first.latitude, at))
            overlay::DrawDot(p, at, kStartColor);
        if (overlay::ScreenOf(vp, last.longitude, last.latitude, at))
            overlay::DrawDot(p, at, kEndColor);
    }
    p.restore();
}

void TrackEngine::PaintVehicle(QPainter& p, const Viewport& vp) const
{
    double lon, lat, course;
    QPointF at;
    // The order matters: vehicle() fills the position that ScreenOf then projects.
    if (!replay_.vehicle(lon, lat, course) || !overlay::ScreenOf(vp, lon, lat, at))
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The course counts from north and the arrow from screen up, so the map's rotation is taken
    // off: course 90 on a map turned by 30 gives 60.
    overlay::DrawVehicle(p, vp, at, course - vp.rotation(), replay_.opacity());
    p.restore();
}

} // namespace kelda
