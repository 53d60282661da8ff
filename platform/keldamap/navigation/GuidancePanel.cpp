/*
 * Works out the figures of the guidance panel from a route and a progress along it, words them and
 * paints them. MakeGuidancePanel keeps no state: the value it returns is a snapshot for the moment
 * `now`. DrawGuidancePanel takes its three lines from the text methods. An empty route gives a
 * panel with `shown` false, which the drawing does not look at, so the caller has to.
 */
#include "keldamap/navigation/GuidancePanel.h"

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

namespace kelda {

QString GuidancePanel::remainingText() const
{
    const QString prefix = QString::fromUtf8("剩余 ");
    if (remainingM >= 1000)
        return prefix + QString::number(remainingM / 1000, 'f', 1) + QString::fromUtf8("公里");
    // Rounded to tens of metres: 347 m reads 350.
    return prefix + QString::number(std::lround(remainingM / 10) * 10) + QString::fromUtf8("米");
}

QString GuidancePanel::arrivalText() const
{
    return QString::fromUtf8("预计到达 ") + arrival.toString(QStringLiteral("HH:mm"));
}

QString GuidancePanel::speedText() const
{
    return QStringLiteral("%1km/h").arg(std::lround(speedKmh));
}

GuidancePanel MakeGuidancePanel(const Route& route, double progressM, double speedKmh,
                                const QDateTime& now)
{
    GuidancePanel panel;
    if (route.empty())
        return panel;
    const double at = std::clamp(progressM, 0.0, route.lengthM());
    double seconds = 0;
    for (const RouteSpan& span : route.spans) {
        const double from = route.along[span.firstPoint], to = route.along[span.lastPoint];
        // Spans already driven add nothing, and the second test keeps a span of no length from
        // dividing by zero below.
        if (to <= at || to <= from)
            continue;
        // The span the vehicle is on counts by its share ahead: 60 s from 1000 to 3000 m, seen
        // from 2500 m, add 60 * 500 / 2000 = 15 s.
        seconds += span.timeS * (to - std::max(from, at)) / (to - from);
    }
    panel.shown = true;
    panel.remainingM = route.lengthM() - at;
    panel.remainingS = seconds;
    panel.arrival = now.addSecs(static_cast<qint64>(std::lround(seconds)));
    panel.speedKmh = std::max(0.0, speedKmh);
    return panel;
}

void DrawGuidancePanel(QPainter& p, const GuidancePanel& panel, QPointF topLeft, QColor background,
                       QColor text)
{
    const QRectF box(topLeft, QSizeF(190, 66));
    p.setPen(Qt::NoPen);
    p.setBrush(background);
    p.drawRoundedRect(box, 8, 8);
    QFont font = p.font();
    font.setPixelSize(14);
    font.setBold(false);
    p.setFont(font);
    p.setPen(text);
    const QRectF line(box.left() + 12, box.top() + 6, box.width() - 24, 18);
    p.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, panel.remainingText());
    p.drawText(line.translated(0, 18), Qt::AlignLeft | Qt::AlignVCenter, panel.arrivalText());
    p.drawText(line.translated(0, 36), Qt::AlignLeft | Qt::AlignVCenter, panel.speedText());
}

} // namespace kelda
