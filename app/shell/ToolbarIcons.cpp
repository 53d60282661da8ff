/*
 * Paints toolbar icons in code instead of loading image files. ToolbarIcon looks up a character
 * and base colour for the command, draws that glyph twice, once plain and once brightened, and
 * puts both pixmaps into one icon. Nothing is cached here: each call paints anew.
 */
#include "shell/ToolbarIcons.h"

#include "shell/CommandIds.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

struct Glyph
{
    const char* text;
    QColor colour;
};

Glyph GlyphOf(int command)
{
    switch (command) {
    case cmd::StartNavigation:
        return {"导", QColor(30, 140, 60)};
    case cmd::SimulatedNavigation:
        return {"模", QColor(40, 110, 190)};
    case cmd::OneKeyNavigation:
        return {"键", QColor(220, 110, 20)};
    case cmd::ToolbarDay:
        return {"昼", QColor(235, 170, 0)};
    case cmd::ToolbarNight:
        return {"夜", QColor(40, 50, 110)};
    case cmd::ToolbarNorthUp:
        return {"北", QColor(180, 40, 40)};
    case cmd::ToolbarHeadingUp:
        return {"随", QColor(120, 60, 160)};
    case cmd::ToolbarBirdsEye:
        return {"鸟", QColor(0, 140, 150)};
    case cmd::LayerControl:
        return {"层", QColor(90, 120, 60)};
    case cmd::CoordinateMeasure:
        return {"坐", QColor(70, 90, 120)};
    case cmd::DistanceMeasure:
        return {"距", QColor(70, 90, 120)};
    case cmd::MapUpdate:
        return {"更", QColor(20, 120, 170)};
    case cmd::FullScreen:
        return {"全", QColor(90, 90, 90)};
    case cmd::About:
        return {"关", QColor(110, 110, 140)};
    case cmd::Exit:
        return {"退", QColor(170, 40, 40)};
    case cmd::PlaybackPlay:
        return {"▶", QColor(30, 140, 60)};
    case cmd::PlaybackPause:
        return {"Ⅱ", QColor(200, 140, 0)};
    case cmd::PlaybackStop:
        return {"■", QColor(170, 40, 40)};
    case cmd::PlaybackClear:
        return {"清", QColor(90, 90, 90)};
    // A command without an entry still gets a visible picture, a grey question mark.
    default:
        return {"?", QColor(120, 120, 120)};
    }
}

QPixmap Draw(const Glyph& glyph, bool active)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Lightening by 125 raises the HSV value by a quarter, so grey 90 turns into about 112 for the
    // active picture.
    const QColor fill = active ? glyph.colour.lighter(125) : glyph.colour;
    QPainterPath shape;
    // The half-pixel offset puts the one-pixel outline on whole pixels: centred on 1.5 it covers 1
    // to 2, and on the far side, at 30.5, it covers 30 to 31.
    shape.addRoundedRect(QRectF(1.5, 1.5, 29, 29), 6, 6);
    painter.fillPath(shape, fill);
    painter.setPen(QPen(fill.darker(140), 1));
    painter.drawPath(shape);
    QFont font = painter.font();
    // A pixel size keeps the character in proportion to the 32-pixel square, whereas a point size
    // would vary with the DPI.
    font.setPixelSize(18);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 0, 32, 32), Qt::AlignCenter, QString::fromUtf8(glyph.text));
    return pixmap;
}

} // namespace

QIcon ToolbarIcon(int command)
{
    const Glyph glyph = GlyphOf(command);
    QIcon icon;
    icon.addPixmap(Draw(glyph, false), QIcon::Normal);
    icon.addPixmap(Draw(glyph, true), QIcon::Active);
    return icon;
}
