#pragma once

// What the control draws over the map in its corners and edges: the north arrow, the scale
// bar, the notices, the spoken prompt and the notice that no map is installed. The map's own
// labels keep clear of the north arrow and the scale bar.

#include "keldamap/core/MapStyle.h"

#include <QPainter>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>

namespace kelda {

// The screen point of a map point (degrees); false when it is not on the drawn ground.
using ScreenPointFunction = std::function<bool(double lon, double lat, QPointF& out)>;

// "850 米", "1.25 公里", "12.5 公里", "300 公里".
QString DistanceText(double metres);

// The areas of a view of `size` the north arrow and the scale bar (at its longest) take.
QRectF NorthArrowArea(QSize size);
QRectF ScaleBarArea(QSize size);

// North up as the map is turned by `rotation` degrees.
void DrawNorthArrow(QPainter& p, const MapStyle& style, QSize size, double rotation);
// The longest 1, 2 or 5 times a power of ten that fits, at the ground scale given.
void DrawScaleBar(QPainter& p, const MapStyle& style, QSize size, double groundMetresPerPixel);
// Stacked up from the bottom right corner, the last lowest.
void DrawNotices(QPainter& p, const MapStyle& style, QSize size, const QStringList& notices);
// Centred at the top, cut short to the width; nothing when `prompt` is empty.
void DrawPrompt(QPainter& p, const MapStyle& style, QSize size, const QString& prompt);
// "未安装地图" in the middle.
void DrawNoMapNotice(QPainter& p, const MapStyle& style, QSize size);

} // namespace kelda
