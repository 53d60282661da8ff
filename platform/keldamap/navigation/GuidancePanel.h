#pragma once

// The guidance panel below the next manoeuvre while a route is driven: the way still to go
// ("剩余 12.4公里"), the arrival time ("预计到达 14:35") and the vehicle's speed.

#include "keldamap/navigation/Route.h"

#include <QColor>
#include <QDateTime>
#include <QPainter>
#include <QString>

namespace kelda {

struct GuidancePanel
{
    bool shown = false;
    double remainingM = 0;
    double remainingS = 0;
    QDateTime arrival;
    double speedKmh = 0;

    QString remainingText() const;
    QString arrivalText() const;
    QString speedText() const;
};

// The panel for a vehicle `progressM` along `route` at `speedKmh`; the time still to go is the
// route's own estimate for the part ahead.
GuidancePanel MakeGuidancePanel(const Route& route, double progressM, double speedKmh,
                                const QDateTime& now);

// Draws the panel with its top left corner at `topLeft`.
void DrawGuidancePanel(QPainter& painter, const GuidancePanel& panel, QPointF topLeft,
                       QColor background, QColor text);

} // namespace kelda
