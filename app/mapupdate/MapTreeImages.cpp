/*
 * Draws the tree's icons in code, so no image files are needed. Both public functions first refuse
 * a cell outside their range, then paint on a transparent square and pick the shape and colours by
 * cell. The helpers set the pen and brush they need themselves, so they can be called one after
 * another on the same painter.
 */
#include "mapupdate/MapTreeImages.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kSize = kMapTreeImageSize;

QPixmap EmptyCell()
{
    QPixmap pixmap(kSize, kSize);
    // A new QPixmap has undefined content; without the fill, stray pixels could show around the
    // shapes.
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// Three sheets lying on top of each other, seen at a slant.
void DrawLayerStack(QPainter& painter, const QColor& fill, const QColor& edge)
{
    // Runs from the back to the front so that each sheet covers part of the one below: layer 2
    // starts at y = 10.5, layer 0 at 3.5.
    for (int layer = 2; layer >= 0; --layer) {
        const qreal y = 3.5 + layer * 3.5;
        QPainterPath sheet;
        sheet.moveTo(1.5, y + 2.5);
        sheet.lineTo(8.0, y - 1.0);
        sheet.lineTo(14.5, y + 2.5);
        sheet.lineTo(8.0, y + 6.0);
        sheet.closeSubpath();
        painter.setPen(QPen(edge, 1.0));
        // The top sheet has the plain fill; the lower ones get darker(130) and darker(145), which
        // sets them apart.
        painter.setBrush(layer == 0 ? fill : fill.darker(115 + layer * 15));
        painter.drawPath(sheet);
    }
}

void DrawEye(QPainter& painter, const QColor& colour)
{
    QPainterPath lids;
    lids.moveTo(2.0, 8.0);
    // A quadratic curve reaches only halfway to its control point, so the upper lid peaks at y =
    // 4.75 and the lower one at 11.25. The pupil, from 5.4 to 10.6, fits between them.
    lids.quadTo(8.0, 1.5, 14.0, 8.0);
    lids.quadTo(8.0, 14.5, 2.0, 8.0);
    painter.setPen(QPen(colour, 1.2));
    painter.setBrush(Qt::white);
    painter.drawPath(lids);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(QPointF(8.0, 8.0), 2.6, 2.6);
}

void DrawDottedFrame(QPainter& painter, const QColor& colour)
{
    QPen pen(colour, 1.0, Qt::DotLine);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The half-pixel inset centres the 1-pixel pen on the outermost pixels; a frame at 0 would
    // lose half its line outside the pixmap.
    painter.drawRect(QRectF(0.5, 0.5, kSize - 1.0, kSize - 1.0));
}

} // namespace

QPixmap MapTreeNormalPixmap(int cell)
{
    if (cell < kRootImage || cell > kLayersSelectedImage)
        return {};
    QPixmap pixmap = EmptyCell();
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    switch (cell) {
    case kRootImage: {
        // A folded map: three panels, the middle one shaded, with a route on it.
        const QPolygonF folds[] = {
            QPolygonF({QPointF(1, 3), QPointF(5.5, 1.5), QPointF(5.5, 13.5), QPointF(1, 15)}),
            QPolygonF({QPointF(5.5, 1.5), QPointF(10.5, 3), QPointF(10.5, 15), QPointF(5.5, 13.5)}),
            QPolygonF({QPointF(10.5, 3), QPointF(15, 1.5), QPointF(15, 13.5), QPointF(10.5, 15)}),
        };
        const QColor panels[] = {QColor(0x9c, 0xd6, 0x8c), QColor(0x7c, 0xb8, 0xe8),
                                 QColor(0x9c, 0xd6, 0x8c)};
        painter.setPen(QPen(QColor(0x3a, 0x5a, 0x3a), 1.0));
        for (int i = 0; i < 3; ++i) {
            painter.setBrush(panels[i]);
            painter.drawPolygon(folds[i]);
        }
        // Drawn after the panels so that it lies on top. A polyline is not filled, so the brush
        // left from the last panel does no harm.
        painter.setPen(QPen(QColor(0xd0, 0x30, 0x30), 1.4));
        painter.drawPolyline(
            QPolygonF({QPointF(3, 12), QPointF(7, 7), QPointF(9.5, 9), QPointF(13, 5)}));
        break;
    }
    case kLayersImage:
        DrawLayerStack(painter, QColor(0xb8, 0xd8, 0xf0), QColor(0x30, 0x50, 0x80));
        break;
    case kLayersSelectedImage:
        DrawLayerStack(painter, QColor(0xff, 0xd8, 0x60), QColor(0x90, 0x50, 0x00));
        break;
    }
    return pixmap;
}

QPixmap MapTreeStatePixmap(int cell)
{
    // Cell 0 falls below the range, and the null pixmap it gets tells the delegate to draw no
    // state image.
    if (cell < kRegionNothingCurrent || cell > kSheetCurrent)
        return {};
    QPixmap pixmap = EmptyCell();
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor grey(0x98, 0x98, 0x98);
    switch (cell) {
    case kRegionNothingCurrent:
        DrawDottedFrame(painter, grey);
        DrawEye(painter, grey);
        break;
    case kRegionSomethingCurrent:
        DrawDottedFrame(painter, QColor(0xe0, 0x10, 0x10));
        DrawEye(painter, Qt::black);
        break;
    case kSheetToDownload:
        DrawEye(painter, grey);
        break;
    case kSheetCurrent:
        DrawEye(painter, Qt::black);
        break;
    }
    return pixmap;
}
