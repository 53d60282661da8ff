/*
 * Paints the local time as seven-segment digits. The timer only asks for a repaint and the
 * painting reads the clock itself, so a late tick delays the display but adds no lasting error.
 * The formatted text drives the drawing, character by character.
 */
#include "widgets/LedClock.h"

#include <QPainter>
#include <algorithm>

namespace {

// Segments a..g of a seven-segment digit, as bits 0..6.
constexpr unsigned char kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66,
                                         0x6D, 0x7D, 0x07, 0x7F, 0x6F};

void DrawDigit(QPainter& painter, const QRectF& cell, int segments, const QColor& on,
               const QColor& off)
{
    // Bar thickness is 13% of the cell height but at least 2; a 24-pixel cell gives 3.12.
    const qreal t = std::max<qreal>(2.0, cell.height() * 0.13);
    const qreal x = cell.left();
    const qreal y = cell.top();
    const qreal w = cell.width();
    const qreal h = cell.height();
    const qreal half = h / 2;
    // The upright bars are shortened by 1.5 t so that they meet the horizontal ones without
    // overlap: with height 24, bar b runs from 3.12 to 10.44, exactly where g begins.
    const QRectF bars[7] = {
        {x + t, y, w - 2 * t, t},                         // a
        {x + w - t, y + t, t, half - 1.5 * t},            // b
        {x + w - t, y + half + t / 2, t, half - 1.5 * t}, // c
        {x + t, y + h - t, w - 2 * t, t},                 // d
        {x, y + half + t / 2, t, half - 1.5 * t},         // e
        {x, y + t, t, half - 1.5 * t},                    // f
        {x + t, y + half - t / 2, w - 2 * t, t},          // g
    };
    // Bit i selects bars[i], so the array must keep the order a to g. A value of 0 paints all
    // seven bars in the unlit colour.
    for (int i = 0; i < 7; ++i)
        painter.fillRect(bars[i], segments & (1 << i) ? on : off);
}

} // namespace

LedClock::LedClock(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(30);
    startTimer(1000);
}

QString LedClock::DisplayText(const QTime& time)
{
    QString text = time.toString(QStringLiteral("HH:mm:ss"));
    // Only the first character is blanked: "09:05:07" becomes " 9:05:07" and midnight shows "
    // 0:00:00".
    if (text.startsWith('0'))
        text[0] = ' ';
    return text;
}

void LedClock::timerEvent(QTimerEvent*)
{
    update();
}

void LedClock::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(12, 18, 24));
    const QColor on(60, 255, 120);
    const QColor off(24, 44, 34);
    const QString text = DisplayText(QTime::currentTime());
    const qreal cellHeight = height() - 6;
    const qreal digitWidth = cellHeight * 0.55;
    const qreal gap = 3;
    const qreal colonWidth = digitWidth * 0.5;
    // Six digits with their gaps plus two colons. At the fixed height of 30 the cell is 24 high, a
    // digit 13.2 and a colon 6.6 wide, so the total is 110.4; a narrower widget cuts off both ends
    // equally.
    const qreal total = 6 * (digitWidth + gap) + 2 * colonWidth;
    qreal x = (width() - total) / 2;
    for (const QChar c : text) {
        if (c == ':') {
            const qreal d = colonWidth * 0.4;
            painter.fillRect(QRectF(x + (colonWidth - d) / 2, 3 + cellHeight * 0.28, d, d), on);
            painter.fillRect(QRectF(x + (colonWidth - d) / 2, 3 + cellHeight * 0.64, d, d), on);
            x += colonWidth;
            continue;
        }
        // The blank is not a digit and gets 0, so it still occupies a cell, with its bars unlit.
        const int segments = c.isDigit() ? kSegments[c.digitValue()] : 0;
        DrawDigit(painter, QRectF(x + gap / 2, 3, digitWidth, cellHeight), segments, on, off);
        x += digitWidth + gap;
    }
}
