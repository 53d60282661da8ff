#pragma once

// Label texts drawn once, with their halo, into small images that are reused from frame to frame:
// drawing text with a halo costs far more than copying an image.

#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QString>

namespace kelda {

class LabelImages
{
public:
    struct Style
    {
        int pixelSize = 13;
        bool bold = false;
        bool italic = false;
        QColor colour;
        QColor halo;
        // Characters stacked top to bottom, each upright: Chinese names along steep roads.
        bool vertical = false;
    };

    LabelImages();
    // The label's image; its size includes the halo.
    const QImage& image(const QString& text, const Style& style);
    // Width and height of the text alone, without drawing it.
    QSizeF textSize(const QString& text, const Style& style);
    void clear() { images_.clear(); }

    static constexpr int kHalo = 2;

private:
    QFont fontFor(const Style& style) const;
    QString keyOf(const QString& text, const Style& style) const;

    QString family_;
    QHash<QString, QImage> images_;
    QHash<QString, QSizeF> sizes_;
};

} // namespace kelda
