/*
 * Renders label texts with their halo into images and keeps these by text and style. image() takes
 * the measure from textSize(), and both use fontFor(), so the picture always fits the font it is
 * drawn with. Each of the two caches is emptied as a whole when it passes the limit.
 */
#include "keldamap/core/LabelImages.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace kelda {
namespace {
// Enough for every label of a busy screen and its neighbours; beyond it the cache starts over.
constexpr int kMaxImages = 6000;
} // namespace

LabelImages::LabelImages()
{
    // A font with Chinese glyphs, preferring the ones Linux distributions ship.
    const QStringList families = QFontDatabase::families();
    // The first name in this order that is installed wins. If none is, family_ stays empty and
    // fontFor() uses the application's default font.
    for (const char* name : {"WenQuanYi Micro Hei", "Noto Sans CJK SC", "Noto Sans SC",
                             "Source Han Sans SC", "Microsoft YaHei", "SimHei", "PingFang SC"}) {
        if (families.contains(QString::fromLatin1(name))) {
            family_ = QString::fromLatin1(name);
            break;
        }
    }
}

QFont LabelImages::fontFor(const Style& style) const
{
    QFont font = family_.isEmpty() ? QFont() : QFont(family_);
    font.setPixelSize(style.pixelSize);
    font.setBold(style.bold);
    font.setItalic(style.italic);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

// The colours belong in the key because they are baked into the pixels. The text comes last, so no
// character in it can be mistaken for a part of the style.
QString LabelImages::keyOf(const QString& text, const Style& style) const
{
    return QString::number(style.pixelSize) + (style.bold ? u'b' : u'n') +
           (style.italic ? u'i' : u'n') + (style.vertical ? u'v' : u'h') +
           QString::number(style.colour.rgba(), 16) + u'/' +
           QString::number(style.halo.rgba(), 16) + u'|' + text;
}

QSizeF LabelImages::textSize(const QString& text, const Style& style)
{
    // Colours do not change the size, so they are left out and labels differing only in colour
    // share one entry.
    const QString key = QString::number(style.pixelSize) + (style.bold ? u'b' : u'n') +
                        (style.italic ? u'i' : u'n') + (style.vertical ? u'v' : u'h') + u'|' + text;
    auto it = sizes_.constFind(key);
    if (it != sizes_.constEnd())
        return *it;
    if (sizes_.size() > kMaxImages)
        sizes_.clear();
    const QFontMetricsF metrics(fontFor(style));
    QSizeF size(metrics.horizontalAdvance(text), metrics.height());
    if (style.vertical) {
        double widest = 0;
        for (const QChar c : text)
            widest = std::max(widest, metrics.horizontalAdvance(c));
        // Stacked characters sit a little closer than full lines: two at a font height of 20 take
        // 2 * 18.4 = 36.8 pixels. image() must advance by the same 0.92.
        size = QSizeF(widest, metrics.height() * 0.92 * double(text.size()));
    }
    sizes_.insert(key, size);
    return size;
}

// A later call may empty or rearrange the cache, so the returned reference should not be held
// across calls; a copy of the QImage stays valid and shares the pixels.
const QImage& LabelImages::image(const QString& text, const Style& style)
{
    const QString key = keyOf(text, style);
    auto it = images_.constFind(key);
    if (it != images_.constEnd())
        return *it;
    if (images_.size() > kMaxImages)
        images_.clear();

    const QFont font = fontFor(style);
    const QFontMetricsF metrics(font);
    const QSizeF size = textSize(text, style);
    // The halo and one spare pixel surround the text on each side. A text of 30.4 x 15.2 gets an
    // image of 31 + 6 = 37 by 16 + 6 = 22, and drawing starts 3 pixels in.
    QImage img(int(std::ceil(size.width())) + 2 * kHalo + 2,
               int(std::ceil(size.height())) + 2 * kHalo + 2, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        QPainterPath path;
        if (style.vertical) {
            double y = kHalo + 1 + metrics.ascent();
            for (const QChar c : text) {
                const double x = kHalo + 1 + (size.width() - metrics.horizontalAdvance(c)) / 2;
                path.addText(QPointF(x, y), font, QString(c));
                y += metrics.height() * 0.92;
            }
        } else {
            path.addText(QPointF(kHalo + 1, kHalo + 1 + metrics.ascent()), font, text);
        }
        if (style.halo.isValid() && style.halo.alpha() > 0) {
            // The pen is centred on the outline, so a width of 4 reaches 2 pixels outward. The
            // inner half is covered by the fill, which is why the halo goes first.
            p.setPen(QPen(style.halo, 2.0 * kHalo, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(Qt::NoBrush);
            p.drawPath(path);
        }
        p.setPen(Qt::NoPen);
        p.setBrush(style.colour);
        p.drawPath(path);
    }
    return *images_.emplace(key, std::move(img));
}

} // namespace kelda
