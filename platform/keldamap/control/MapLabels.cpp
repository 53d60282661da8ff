/*
 * Keeps a list of text labels at map points and paints them in the order they were added, so a
 * later box covers an earlier one. Positions are stored in degrees and turned into pixels by the
 * caller's function at each paint, so labels follow the view.
 */
#include "keldamap/control/MapLabels.h"

#include <QFontMetricsF>

namespace kelda {

void MapLabels::add(double lon, double lat, const QString& text, int size)
{
    labels_.push_back({lon, lat, text, size});
}

void MapLabels::draw(QPainter& p, const MapStyle& style, const ScreenPointFunction& screenOf) const
{
    for (const Label& label : labels_) {
        QPointF at;
        if (!screenOf(label.lon, label.lat, at))
            continue;
        QFont font = p.font();
        font.setPixelSize(label.size == 2 ? 16 : 13);
        p.setFont(font);
        const QFontMetricsF metrics(font);
        const QRectF textRect(0, 0, metrics.horizontalAdvance(label.text) + 10,
                              metrics.height() + 4);
        // Centred across the point, with the lower edge 4 pixels above it so the point itself
        // stays visible.
        const QRectF box =
            textRect.translated(at.x() - textRect.width() / 2, at.y() - textRect.height() - 4);
        p.setPen(QPen(style.text, 1));
        p.setBrush(style.night ? QColor(20, 26, 34, 220) : QColor(255, 255, 255, 230));
        p.drawRoundedRect(box, 4, 4);
        p.drawText(box, Qt::AlignCenter, label.text);
    }
}

} // namespace kelda
