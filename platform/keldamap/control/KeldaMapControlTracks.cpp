// The control's track operations: the track part does the work; the control gives it the view.

#include "keldamap/control/KeldaMapControl.h"
#include "keldamap/tracks/TrackEngine.h"

#include <algorithm>

using namespace kelda;

namespace {

// A track of a few metres is still shown at a scale that tells where it lies.
constexpr double kMinFitDegrees = 0.002;

} // namespace

// The methods below all reach straight through tracks_, so this has to run before any of them. The
// host gives the engine three callbacks that hold a plain this. The control owns the engine
// through tracks_, and nothing may call them once the control is gone.
void KeldaMapControl::createTrackEngine()
{
    TrackEngineHost host;
    host.centreOn = [this](double lon, double lat, double metresPerPixel) {
        centreView(lon, lat, metresPerPixel);
    };
    // Unlike centreOn, this calls viewMovedByUser(), and does so before the view changes.
    host.fitView = [this](double west, double south, double east, double north) {
        const double lon = (west + east) / 2, lat = (south + north) / 2;
        // Widened evenly about the middle, so a track of one point, or one running due east, still
        // gives a box with an area. From 119.9995 to 120.0005 the width 0.001 becomes 0.002, and
        // the box runs from 119.999 to 120.001.
        const double halfLon = std::max(east - west, kMinFitDegrees) / 2;
        const double halfLat = std::max(north - south, kMinFitDegrees) / 2;
        GeoBox box;
        box.extend(GeoPointFromDegrees(lon - halfLon, lat - halfLat));
        box.extend(GeoPointFromDegrees(lon + halfLon, lat + halfLat));
        viewMovedByUser();
        fitToBox(box);
    };
    host.repaint = [this] { update(); };
    // The host is moved away here, so its callbacks must all be set above.
    tracks_ = std::make_unique<TrackEngine>(data_, programFolder_, std::move(host));
}

bool KeldaMapControl::GetShowTrack() const
{
    return tracks_->GetShowTrack();
}
void KeldaMapControl::SetShowTrack(bool on)
{
    tracks_->SetShowTrack(on);
}
bool KeldaMapControl::GetCorrectTrack() const
{
    return tracks_->GetCorrectTrack();
}
void KeldaMapControl::SetCorrectTrack(bool on)
{
    tracks_->SetCorrectTrack(on);
}
bool KeldaMapControl::GetRecordTrack() const
{
    return tracks_->GetRecordTrack();
}
void KeldaMapControl::SetRecordTrack(bool on)
{
    tracks_->SetRecordTrack(on);
}
int KeldaMapControl::GetTrackCount() const
{
    return tracks_->GetTrackCount();
}
// The index goes on unchecked, as in the other methods that take a track; its range is the
// engine's to judge.
QString KeldaMapControl::GetTrackName(int track) const
{
    return tracks_->GetTrackName(track);
}
void KeldaMapControl::SetTrackName(int track, const QString& name)
{
    tracks_->SetTrackName(track, name);
}
std::uint32_t KeldaMapControl::GetTrackColor(int track) const
{
    return tracks_->GetTrackColor(track);
}
// The colour goes in as three parts and comes back from GetTrackColor as one 32-bit value.
void KeldaMapControl::SetTrackColor(int track, int red, int green, int blue)
{
    tracks_->SetTrackColor(track, red, green, blue);
}
bool KeldaMapControl::DeleteTrack(int track)
{
    return tracks_->DeleteTrack(track);
}
void KeldaMapControl::ClearTracks()
{
    tracks_->ClearTracks();
}
void KeldaMapControl::PrepareOverview()
{
    tracks_->PrepareOverview();
}
void KeldaMapControl::SetTrackOverview(int track, int show, int fit)
{
    tracks_->SetTrackOverview(track, show, fit);
}
bool KeldaMapControl::StartTrackReplay(int track, int follow, int speed)
{
    return tracks_->StartTrackReplay(track, follow, speed);
}
bool KeldaMapControl::ControlTrackReplay(int action, int arg)
{
    return tracks_->ControlTrackReplay(action, arg);
}
int KeldaMapControl::GetTrackReplayState() const
{
    return tracks_->GetTrackReplayState();
}
