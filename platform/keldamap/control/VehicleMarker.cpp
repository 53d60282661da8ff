/*
 * Holds the vehicle's image and paints it centred on a screen point. The image is made ready for
 * painting when it is set, so drawing only transforms it; a built-in arrow serves from
 * construction on.
 */
#include "keldamap/control/VehicleMarker.h"

#include <QPainterPath>

namespace kelda {
namespace {

// A navigation arrow pointing up.
QImage DefaultVehicle()
{
    QImage img(36, 36, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath arrow;
    arrow.moveTo(18, 3);
    arrow.lineTo(31, 32);
    arrow.lineTo(18, 25);
    arrow.lineTo(5, 32);
    arrow.closeSubpath();
    p.setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(0x1E, 0x6F, 0xE0));
    p.drawPath(arrow);
    return img;
}

} // namespace

VehicleMarker::VehicleMarker() : image_(DefaultVehicle()) {}

bool VehicleMarker::setBitmap(const QString& path)
{
    QImage img(path);
    if (img.isNull() || img.width() > 256 || img.height() > 256)
        return false;
    // The corner is read before the conversion and compared without its alpha byte. Pixels of that
    // colour become transparent wherever they are, also inside the mark, so the mark must not use
    // its background colour.
    if (!img.hasAlphaChannel()) {
        // Bitmaps have no alpha: the colour of the corner is the background.
        const QRgb background = img.pixel(0, 0);
        img = img.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < img.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < img.width(); ++x)
                if ((line[x] & 0xFFFFFF) == (background & 0xFFFFFF))
                    line[x] = 0;
        }
    }
    image_ = img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return true;
}

void VehicleMarker::draw(QPainter& p, QPointF at, double turn, bool perspective) const
{
    // The last transform set acts first on the image: it is turned about its centre, then
    // flattened, then moved. At turn 0 the 36-pixel arrow becomes 21.6 high; at 90 its length lies
    // across the screen and is not shortened.
    p.save();
    p.translate(at);
    if (perspective)
        p.scale(1.0, 0.6); // lying on the tilted ground
    p.rotate(turn);
    p.drawImage(QPointF(-image_.width() / 2.0, -image_.height() / 2.0), image_);
    p.restore();
}

} // namespace kelda
