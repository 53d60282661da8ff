#pragma once

// The measuring mouse tools: tool 3 picks a point and shows its coordinates, tool 4 clicks out
// a distance and shows its total. A distance ended by leaving its tool keeps its total on the
// map until the next click.

#include "interface/KeldaMapConstants.h"
#include "keldamap/control/MapDecorations.h"
#include "keldamap/core/MapStyle.h"

#include <QPainter>
#include <QPointF>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

namespace kelda {

class MeasureTool
{
public:
    // The mouse tool changes from `from` to `to`.
    void toolChanged(int from, int to);
    // A press: a kept distance goes. True when one went.
    bool pressed();
    // A click at a map point with `tool`; false when the tool does not measure.
    bool clicked(int tool, double lon, double lat);
    // A distance is being clicked out: its last leg follows the pointer.
    bool measuring() const { return !points_.empty(); }

    // "经度: …°  纬度: …°" or "总长: …"; empty when nothing is measured.
    QString text(int tool) const;
    // The points, the legs (the last one to `pointer` while measuring) and the text. Nothing
    // unless `tool` measures or a distance was kept.
    void draw(QPainter& p, const MapStyle& style, int tool, const ScreenPointFunction& screenOf,
              std::optional<QPointF> pointer) const;

private:
    const std::vector<std::pair<double, double>>& shown() const;

    std::vector<std::pair<double, double>> points_;
    std::vector<std::pair<double, double>> finished_;
};

} // namespace kelda
