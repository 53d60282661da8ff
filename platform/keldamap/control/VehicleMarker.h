#pragma once

// The vehicle's mark on the map: a bitmap pointing north, turned by the course as the map shows
// it. A navigation arrow until a bitmap is given.

#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QString>

namespace kelda {

class VehicleMarker
{
public:
    VehicleMarker();

    // At most 256 × 256 pixels; a bitmap without alpha has the colour of its top left corner
    // as background. False, the mark unchanged, when the file is no such image.
    bool setBitmap(const QString& path);
    // At `at`, turned by `turn` degrees clockwise; lying on the ground in a tilted view.
    void draw(QPainter& p, QPointF at, double turn, bool perspective) const;

private:
    QImage image_;
};

} // namespace kelda
