/*
 * Turns the numbers of a fix into the status page's texts. FormatGpsFix fills every row, leaving
 * the angles and the quality to the two other formatters, which can also be called alone.
 */
#include "gps/status/GpsFixText.h"

#include <cmath>

namespace {

// 60 minutes of 60 seconds of 100 hundredths; a minute holds 6000 of them.
constexpr double kHundredthsPerDegree = 360000.0;

} // namespace

QString FormatDegreesMinutesSeconds(double degrees)
{
    // Anything beyond a turn or two is no angle; such values show as 0.
    const double bounded = std::isfinite(degrees) && std::fabs(degrees) <= 1000.0 ? degrees : 0.0;
    // Splitting the rounded absolute value in integers carries correctly: 39.9083 gives 14366988,
    // hence 39 degrees, 54 minutes and 2988 hundredths, shown as 29.88. The sign is put back on
    // each part, so -0.5 reads 0, -30 and 0.00.
    const long long hundredths = std::llround(std::fabs(bounded) * kHundredthsPerDegree);
    const int sign = bounded < 0 ? -1 : 1;
    const long long whole = hundredths / 360000;
    const long long minutes = hundredths / 6000 % 60;
    const long long secondHundredths = hundredths % 6000;
    // Written apart so that a zero part never reads "-0".
    const double seconds =
        secondHundredths == 0 ? 0.0 : sign * (static_cast<double>(secondHundredths) / 100.0);
    return QStringLiteral("%1 度 %2 分 %3 秒")
        .arg(sign * whole)
        .arg(sign * minutes)
        .arg(seconds, 0, 'f', 2);
}

QString FormatFixQuality(const GPSFix& fix)
{
    constexpr int kNoFix = 0;
    constexpr int kDifferential = 2;
    if (fix.quality == GPSFix::kNoQuality)
        return {};
    if (fix.quality == kNoFix)
        return QStringLiteral("无定位");
    // Every quality other than none, 0 and 2 gets the plain GPS text.
    const QString kind =
        fix.quality == kDifferential ? QStringLiteral("差分") : QStringLiteral("GPS定位");
    // Chained arg() calls fill the lowest marker left, so the kind, inserted first, must not
    // contain a marker itself.
    return QStringLiteral("%1 · %2颗 · HDOP %3")
        .arg(kind)
        .arg(int{fix.satellitesUsed})
        .arg(fix.hdop, 0, 'f', 1);
}

GpsFixText FormatGpsFix(const GPSFix& fix)
{
    GpsFixText text;
    text.longitude = FormatDegreesMinutesSeconds(fix.longitude);
    text.latitude = FormatDegreesMinutesSeconds(fix.latitude);
    text.altitude = QStringLiteral("%1米").arg(int{fix.altitude});
    text.course = QStringLiteral("%1 度").arg(fix.course, 0, 'f', 2);
    // The parts are not padded: minute 5 reads "5", not "05".
    text.time = QStringLiteral("%1-%2-%3 %4:%5:%6")
                    .arg(int{fix.year})
                    .arg(int{fix.month})
                    .arg(int{fix.day})
                    .arg(int{fix.hour})
                    .arg(int{fix.minute})
                    .arg(int{fix.second});
    text.speed = QStringLiteral("%1 公里/小时").arg(fix.speed, 0, 'f', 2);
    text.quality = FormatFixQuality(fix);
    return text;
}
