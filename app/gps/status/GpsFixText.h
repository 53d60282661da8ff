#pragma once

#include "gps/nmea/GPSFix.h"

#include <QString>

// The texts of the GPS status page's rows.
struct GpsFixText
{
    QString longitude;
    QString latitude;
    QString altitude;
    QString course;
    QString time;
    QString speed;
    QString quality; // from GGA; empty while the receiver sent none
};

GpsFixText FormatGpsFix(const GPSFix& fix);

// "GPS定位 · 8颗 · HDOP 0.9", "差分 · …" for a differential fix, "无定位" without
// a fix, empty when the receiver reported no quality.
QString FormatFixQuality(const GPSFix& fix);

// "%d 度 %d 分 %.2lf 秒". The angle is rounded to hundredths of a second before
// it is split, so the seconds never read 60.00; every part of a negative angle
// is negative.
QString FormatDegreesMinutesSeconds(double degrees);
