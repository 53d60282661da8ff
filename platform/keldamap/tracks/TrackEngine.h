#pragma once

// The track part of the map engine: recording the receiver's fixes, the stored tracks, their
// overview and replay. The control forwards the CKeldaMap track operations here under the same
// names, feeds it the GPS fixes, and lets it draw the tracks and the replayed vehicle.
//
// Constants of the operations, as this part reads them:
//   SetTrackColor        components 0..255; a colour with any other is ignored.
//   SetTrackOverview     (t, 1, fit): draw track t highlighted, the vehicle hidden, and with fit 1
//                        fit the view to it; (t, 0, 0) ends the overview.
//   StartTrackReplay     follow 1 keeps the replayed vehicle in view; speed is a multiple of the
//                        pace the track was driven at (1 = as driven).
//   ControlTrackReplay   1 play/pause (from finished: again from the start), 2 stop with the
//                        vehicle fading over arg ms, 3 end. States 0 none, 1 paused, 2 running,
//                        3 finished.
//   SetGpsFix (OnGpsFix) record 1 lets the fix into the track while recording is on. Only the
//                        receiver's fixes are recorded; the simulated drive never is.

#include "keldamap/tracks/RoadSnapper.h"
#include "keldamap/tracks/TrackRecorder.h"
#include "keldamap/tracks/TrackReplay.h"
#include "keldamap/tracks/TrackStore.h"

#include <QElapsedTimer>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <functional>

class QPainter;

namespace kelda {

class MapData;
class Viewport;

// What the track part asks of the control around it.
struct TrackEngineHost
{
    // Centres the view on the point; with metresPerPixel > 0 also at that scale (ground metres
    // per pixel), else at the current one.
    std::function<void(double lon, double lat, double metresPerPixel)> centreOn;
    // Fits the view to a box in degrees.
    std::function<void(double west, double south, double east, double north)> fitView;
    // The overlays changed.
    std::function<void()> repaint;
};

class TrackEngine
{
public:
    // Ground metres per pixel of a followed replay's start.
    static constexpr double kReplayMetresPerPixel = 4.0;

    // `data` must outlive the engine; the tracks live in programFolder/tracks/.
    TrackEngine(const MapData& data, const QString& programFolder, TrackEngineHost host);
    ~TrackEngine();
    TrackEngine(const TrackEngine&) = delete;
    TrackEngine& operator=(const TrackEngine&) = delete;

    bool GetShowTrack() const;
    void SetShowTrack(bool on);
    bool GetCorrectTrack() const;
    void SetCorrectTrack(bool on);
    bool GetRecordTrack() const;
    void SetRecordTrack(bool on);
    int GetTrackCount() const;
    QString GetTrackName(int track) const;
    void SetTrackName(int track, const QString& name);
    std::uint32_t GetTrackColor(int track) const;
    void SetTrackColor(int track, int red, int green, int blue);
    bool DeleteTrack(int track);
    void ClearTracks();
    void PrepareOverview();
    void SetTrackOverview(int track, int show, int fit);
    bool StartTrackReplay(int track, int follow, int speed);
    bool ControlTrackReplay(int action, int arg);
    int GetTrackReplayState() const;

    // --- From the control
    // Every fix the control's SetGpsFix receives, with the same arguments.
    void OnGpsFix(double longitude, double latitude, double altitude, double course, double speed,
                  int year, int month, int day, int hour, int minute, int second, int sourceKind,
                  int follow, int record);
    // Draws the tracks, the one being recorded and the overviewed track over the map.
    void PaintTracks(QPainter& painter, const Viewport& viewport) const;
    // Draws the replayed vehicle, above every other overlay.
    void PaintVehicle(QPainter& painter, const Viewport& viewport) const;
    // True while the control should not draw its own vehicle (overview, replay).
    bool HidesVehicle() const;

    // --- For tests and tools
    const TrackStore& trackStore() const { return tracks_; }
    const TrackRecorder& recorder() const { return recorder_; }
    // Moves the replay on by `ms` as its timer would.
    void AdvanceReplay(qint64 ms);
    // Ends the track being recorded when the receiver has been quiet since `nowMs` - quiet time
    // (what the quiet timer does, with the engine's monotonic clock).
    void CheckReceiverQuiet(qint64 nowMs);
    qint64 monotonicMs() const { return clock_.elapsed(); }

private:
    void replayTick();
    void repaint() const;

    const MapData& data_;
    TrackEngineHost host_;

    TrackStore tracks_;
    TrackRecorder recorder_;
    RoadSnapper snapper_;
    int overview_ = -1;
    bool preparingOverview_ = false;

    TrackReplay replay_;
    bool followReplay_ = false;
    QTimer replayTimer_;
    QElapsedTimer replayClock_;
    QTimer quietTimer_;
    QElapsedTimer clock_;
};

} // namespace kelda
