#pragma once

#include <QTime>
#include <QWidget>

// The local time as hours, minutes and seconds in LED-style digits, with a
// blank instead of a leading zero of the hour. Advances every second.
class LedClock : public QWidget
{
    Q_OBJECT
public:
    explicit LedClock(QWidget* parent = nullptr);

    // The eight display cells for a time, e.g. " 9:05:07"; ' ' is a dark cell.
    static QString DisplayText(const QTime& time);

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
};
