#include "widgets/LedClock.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// Segments a..g of a seven-segment digit, as bits 0..6.
constexpr unsigned char kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66,
                                         0x6D, 0x7D, 0x07, 0x7F, 0x6F};

void DrawDigit(QPainter& painter, const QRectF& cell, int segments, const QColor& on,
               const QColor& off)
{
    const qreal t = cell.width() * 0.16;
    const qreal w = cell.width() - t;
    const qreal h = (cell.height() - t) / 2;
    const qreal x = cell.left() + t / 2;
    const qreal y = cell.top() + t / 2;
    const QRectF bars[7] = {
        {x + t / 2, y - t / 2, w - t, t},         // a
        {x + w - t / 2, y + t / 2, t, h - t},     // b
        {x + w - t / 2, y + h + t / 2, t, h - t}, // c
        {x + t / 2, y + 2 * h - t / 2, w - t, t}, // d
        {x - t / 2, y + h + t / 2, t, h - t},     // e
        {x - t / 2, y + t / 2, t, h - t},         // f
        {x + t / 2, y + h - t / 2, w - t, t},     // g
    };
    for (int i = 0; i < 7; ++i)
        painter.fillRect(bars[i].adjusted(0.5, 0.5, -0.5, -0.5), segments & (1 << i) ? on : off);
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
    const qreal cellHeight = height() - 8;
    const qreal digitWidth = cellHeight * 0.55;
    const qreal colonWidth = digitWidth * 0.5;
    const qreal total = 6 * (digitWidth + 4) + 2 * colonWidth;
    qreal x = (width() - total) / 2;
    for (const QChar c : text) {
        if (c == ':') {
            const qreal d = colonWidth * 0.4;
            painter.fillRect(QRectF(x + (colonWidth - d) / 2, 4 + cellHeight * 0.3, d, d), on);
            painter.fillRect(QRectF(x + (colonWidth - d) / 2, 4 + cellHeight * 0.65, d, d), on);
            x += colonWidth;
            continue;
        }
        const int segments = c.isDigit() ? kSegments[c.digitValue()] : 0;
        DrawDigit(painter, QRectF(x + 2, 4, digitWidth, cellHeight), segments, on, off);
        x += digitWidth + 4;
    }
}
