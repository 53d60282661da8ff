#pragma once

// The labels put on the map by AddMapLabel: a text in a box above its point, in one of two
// sizes.

#include "keldamap/control/MapDecorations.h"
#include "keldamap/core/MapStyle.h"

#include <QPainter>
#include <QString>
#include <vector>

namespace kelda {

class MapLabels
{
public:
    // `size` 2 large, anything else normal.
    void add(double lon, double lat, const QString& text, int size);
    void draw(QPainter& p, const MapStyle& style, const ScreenPointFunction& screenOf) const;

private:
    struct Label
    {
        double lon, lat;
        QString text;
        int size;
    };
    std::vector<Label> labels_;
};

} // namespace kelda
