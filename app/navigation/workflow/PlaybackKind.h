#pragma once

#include <cstdint>

// What the playback toolbar controls. Route simulation and the track page's
// replay and overview share the toolbar, so the value is process-wide; it is
// read and written on the user-interface thread only.
namespace playback {
constexpr std::int16_t kNothing = -1;
constexpr std::int16_t kSimulation = 0;
constexpr std::int16_t kTrackReplay = 1;
constexpr std::int16_t kTrackOverview = 3;
} // namespace playback

// One of the playback:: values; kNothing at start.
extern std::int16_t playbackKind;

// The track the track page overviewed or replayed last (its index in the
// engine's list); clearing the session ends the overview of this track.
extern int playbackTrack;
