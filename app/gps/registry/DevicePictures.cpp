/*
 * Paints the receiver icons and the wizard's side band with QPainter. One routine draws the
 * receiver into a given rectangle, and both the small icons and the large band use it, so a change
 * to its shape shows in all the pictures. Each picture is painted from back to front, as later
 * shapes cover earlier ones.
 */
#include "gps/registry/DevicePictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

// The device list shows its icons at this size. The coordinates in Icon are written for 32 pixels
// and do not follow the constant.
constexpr int kIconSize = 32;

// A hand-held receiver: a rounded body with a screen, keys and an antenna.
void PaintReceiver(QPainter& painter, const QRectF& body)
{
    // Sizes are shares of the body, but pen widths and corner radii are fixed, so outlines look
    // finer on a larger body. The painter's pen and brush are left changed for the caller.
    painter.setPen(QPen(QColor(40, 52, 70), 1.2));
    painter.setBrush(QColor(70, 86, 110));
    // The antenna reaches 0.06 of the body's height into it; the body is painted afterwards and
    // hides that end.
    painter.drawRoundedRect(QRectF(body.right() - body.width() * 0.3,
                                   body.top() - body.height() * 0.28, body.width() * 0.16,
                                   body.height() * 0.34),
                            1.5, 1.5);
    QLinearGradient shell(body.topLeft(), body.bottomRight());
    shell.setColorAt(0, QColor(120, 150, 190));
    shell.setColorAt(1, QColor(48, 70, 110));
    painter.setBrush(shell);
    painter.drawRoundedRect(body, 4, 4);

    const QRectF screen(body.left() + body.width() * 0.15, body.top() + body.height() * 0.12,
                        body.width() * 0.7, body.height() * 0.42);
    painter.setPen(QPen(QColor(30, 40, 50), 1));
    painter.setBrush(QColor(170, 220, 160));
    painter.drawRect(screen);
    painter.setPen(QPen(QColor(30, 110, 40), 1.4));
    painter.drawLine(QPointF(screen.left() + 2, screen.bottom() - 2),
                     QPointF(screen.center().x(), screen.top() + 3));
    painter.drawLine(QPointF(screen.center().x(), screen.top() + 3),
                     QPointF(screen.right() - 2, screen.center().y()));

    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(220, 228, 240));
    const double key = body.width() * 0.16;
    // The keys start at 0.15, 0.42 and 0.69 of the width, and the last ends at 0.85, so the row
    // lines up with both edges of the screen.
    for (int i = 0; i < 3; ++i)
        painter.drawEllipse(QRectF(body.left() + body.width() * (0.15 + 0.27 * i),
                                   body.bottom() - body.height() * 0.3, key, key));
}

QPixmap Icon(bool withPlus)
{
    QPixmap pixmap(kIconSize, kIconSize);
    // A new pixmap has undefined content, so it is cleared before anything is drawn.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Leaves room above the body for the antenna, which rises 0.28 * 21 = 5.9 pixels to about y =
    // 4.
    PaintReceiver(painter, QRectF(6, 10, 17, 21));
    if (withPlus) {
        painter.setPen(QPen(QColor(255, 255, 255), 1.5));
        painter.setBrush(QColor(30, 150, 60));
        // Painted after the receiver because the disc overlaps the antenna. Its centre is (24.5,
        // 7.5), where the two strokes of the plus cross.
        painter.drawEllipse(QRectF(18, 1, 13, 13));
        painter.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(QPointF(24.5, 4), QPointF(24.5, 11));
        painter.drawLine(QPointF(21, 7.5), QPointF(28, 7.5));
    }
    return pixmap;
}

} // namespace

QPixmap AddDevicePicture()
{
    return Icon(true);
}

QPixmap GpsDevicePicture()
{
    return Icon(false);
}

QPixmap WizardSidePicture()
{
    constexpr int kWidth = 120;
    constexpr int kHeight = 230;
    QPixmap pixmap(kWidth, kHeight);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);

    QLinearGradient sky(0, 0, 0, kHeight);
    sky.setColorAt(0, QColor(18, 40, 92));
    sky.setColorAt(0.7, QColor(58, 110, 178));
    sky.setColorAt(1, QColor(150, 190, 230));
    painter.fillRect(pixmap.rect(), sky);

    // Signals from a satellite down to the receiver.
    const QPointF satellite(78, 46);
    painter.setPen(QPen(QColor(255, 255, 255, 150), 1.2));
    painter.setBrush(Qt::NoBrush);
    for (int ring = 1; ring <= 3; ++ring) {
        const double r = 18.0 * ring;
        // Qt counts angles in sixteenths of a degree, counter-clockwise from three o'clock: the
        // arcs run from 200 to 250 degrees, down and to the left, where the receiver is.
        painter.drawArc(QRectF(satellite.x() - r, satellite.y() - r, 2 * r, 2 * r), 200 * 16,
                        50 * 16);
    }
    painter.save();
    // The satellite is drawn around its own centre and tilted as a whole; restore brings back
    // pixmap coordinates for the receiver.
    painter.translate(satellite);
    painter.rotate(-30);
    painter.setPen(QPen(QColor(20, 30, 50), 1));
    painter.setBrush(QColor(90, 130, 210));
    painter.drawRect(QRectF(-26, -5, 18, 10));
    painter.drawRect(QRectF(8, -5, 18, 10));
    painter.setBrush(QColor(230, 200, 90));
    painter.drawRoundedRect(QRectF(-7, -7, 14, 14), 3, 3);
    painter.restore();

    PaintReceiver(painter, QRectF(24, 130, 48, 64));

    // The hills start 22 pixels above the lower edge on the left and end 28 above it on the right.
    // Filling closes the path along the bottom.
    QPainterPath ground;
    ground.moveTo(0, kHeight);
    ground.lineTo(0, kHeight - 22);
    ground.cubicTo(40, kHeight - 34, 80, kHeight - 14, kWidth, kHeight - 28);
    ground.lineTo(kWidth, kHeight);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(60, 120, 70));
    painter.drawPath(ground);
    return pixmap;
}
