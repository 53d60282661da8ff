/*
 * Defines the process-wide playback state, which starts with nothing being played.
 */
#include "navigation/workflow/PlaybackKind.h"

std::int16_t playbackKind = playback::kNothing;
int playbackTrack = 0;
