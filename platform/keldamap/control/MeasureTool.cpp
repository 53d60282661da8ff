/*
 * Collects clicked map points and shows them as a coordinate or a distance. Clicks go into
 * points_; a change of tool either moves them to finished_ or drops them, and a press clears
 * finished_. Text and drawing both read through one accessor that prefers points_, so a
 * measurement under way hides a kept one. Points are held in degrees and projected at each paint,
 * so they stay in place as the map moves.
 */
#include "keldamap/control/MeasureTool.h"

#include "sheet/GeoMath.h"

#include <QFontMetricsF>

namespace kelda {

// Two points are needed for a distance worth keeping. finished_ is overwritten either way, so a
// kept distance also goes at the next change of tool.
void MeasureTool::toolChanged(int from, int to)
{
    const bool keepDistance = from == MouseTool::MeasureDistance &&
                              to != MouseTool::MeasureCoordinate &&
                              to != MouseTool::MeasureDistance && points_.size() > 1;
    finished_ = keepDistance ? std::move(points_) : decltype(points_)();
    // Needed when the points were not moved out, so that the next tool starts empty.
    points_.clear();
}

bool MeasureTool::pressed()
{
    if (finished_.empty())
        return false;
    finished_.clear();
    return true;
}

// A coordinate click replaces the last point; a distance click adds one.
bool MeasureTool::clicked(int tool, double lon, double lat)
{
    if (tool == MouseTool::MeasureCoordinate)
        points_.assign(1, {lon, lat});
    else if (tool == MouseTool::MeasureDistance)
        points_.emplace_back(lon, lat);
    else
        return false;
    return true;
}

const std::vector<std::pair<double, double>>& MeasureTool::shown() const
{
    return points_.empty() ? finished_ : points_;
}

// A single distance point has no legs and reads "总长: 0 米".
QString MeasureTool::text(int tool) const
{
    const auto& points = shown();
    if (points.empty())
        return {};
    if (tool == MouseTool::MeasureCoordinate) {
        const auto& [lon, lat] = points.front();
        return QString::fromUtf8("经度: %1°  纬度: %2°").arg(lon, 0, 'f', 6).arg(lat, 0, 'f', 6);
    }
    double total = 0;
    for (std::size_t i = 1; i < points.size(); ++i)
        total += DistanceMetres(points[i - 1].first, points[i - 1].second, points[i].first,
                                points[i].second);
    return QString::fromUtf8("总长: ") + DistanceText(total);
}

void MeasureTool::draw(QPainter& p, const MapStyle& style, int tool,
                       const ScreenPointFunction& screenOf, std::optional<QPointF> pointer) const
{
    const bool finished = points_.empty();
    // A kept distance is drawn whatever the tool, since its own tool has been left by then.
    if (finished ? finished_.empty()
                 : tool != MouseTool::MeasureCoordinate && tool != MouseTool::MeasureDistance)
        return;
    const bool distance = finished || tool == MouseTool::MeasureDistance;
    std::vector<QPointF> screen;
    // Points off the drawn ground are skipped, so the line joins their visible neighbours, while
    // the text still totals all the points.
    for (const auto& [lon, lat] : shown()) {
        QPointF at;
        if (screenOf(lon, lat, at))
            screen.push_back(at);
    }
    if (screen.empty())
        return;
    p.setPen(QPen(style.measure, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (distance) {
        for (std::size_t i = 1; i < screen.size(); ++i)
            p.drawLine(screen[i - 1], screen[i]);
        // This leg is a preview: it is not in the total until it is clicked.
        if (!finished && pointer)
            p.drawLine(screen.back(), *pointer);
        p.setBrush(style.textHalo);
        for (const QPointF& q : screen)
            p.drawEllipse(q, 4, 4);
    } else {
        const QPointF c = screen.front();
        p.drawLine(c + QPointF(-10, 0), c + QPointF(10, 0));
        p.drawLine(c + QPointF(0, -10), c + QPointF(0, 10));
    }
    const QString label = text(tool);
    QFont font = p.font();
    font.setPixelSize(13);
    font.setBold(true);
    p.setFont(font);
    const QFontMetricsF metrics(font);
    // Beside the last visible point, which need not be the last one clicked.
    const QRectF box(screen.back() + QPointF(10, -28),
                     QSizeF(metrics.horizontalAdvance(label) + 12, metrics.height() + 6));
    p.setBrush(style.night ? QColor(20, 26, 34, 230) : QColor(255, 255, 255, 235));
    p.setPen(QPen(style.measure, 1));
    p.drawRoundedRect(box, 4, 4);
    p.setPen(style.measureText);
    p.drawText(box, Qt::AlignCenter, label);
}

} // namespace kelda
