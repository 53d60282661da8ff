#pragma once

// Drawing of the engine's overlays on top of the map: tracks, pins with a name and the replayed
// vehicle. Lines are clipped on the ground before they are projected, so the bird's-eye
// perspective never sees a point behind the eye.

#include "keldamap/core/Viewport.h"
#include "keldamap/tracks/GpxFile.h"

#include <QColor>
#include <QPointF>
#include <QString>
#include <vector>

class QPainter;

namespace kelda::overlay {

// The screen point of a longitude and latitude; false when it lies off the drawn ground.
bool ScreenOf(const Viewport& vp, double lon, double lat, QPointF& out);

// A track (`count` segments from `segments`) in its colour over a thin light casing; `width` in
// pixels.
void DrawTrack(QPainter& p, const Viewport& vp, const TrackSegment* segments, std::size_t count,
               const QColor& color, double width);
// A round dot, as the start and end of an overviewed track are marked.
void DrawDot(QPainter& p, QPointF at, const QColor& fill);
// A pin standing on `at`, with the label in a box above it.
void DrawPin(QPainter& p, QPointF at, const QColor& fill, const QString& label, bool night);
// The replayed vehicle: an arrow turned by `turnDegrees` from screen up.
void DrawVehicle(QPainter& p, const Viewport& vp, QPointF at, double turnDegrees, double opacity);

} // namespace kelda::overlay
