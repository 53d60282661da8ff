/*
 * Pins the exact text shown for a GPS fix, comparing whole strings so that spacing, units and
 * rounding all count. Angles are checked directly through FormatDegreesMinutesSeconds, and the
 * other rows through FormatGpsFix on hand-filled fixes.
 */
#include "gps/status/GpsFixText.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

TEST(GpsFixTextTest, AnglesReadInDegreesMinutesAndSeconds)
{
    // A negative angle carries its sign on both degrees and minutes, and -0.5 shows it on the
    // minutes alone because its degrees are 0. 39.9999999 is only 0.00036 seconds short of 40, so
    // it rounds up, while 0.01 seconds short of 39.5 must survive. NaN reads as zero.
    const struct
    {
        double degrees;
        const char* text;
    } cases[] = {
        {39.908333333333, "39 度 54 分 30.00 秒"},
        {116.4, "116 度 24 分 0.00 秒"},
        {-116.4, "-116 度 -24 分 0.00 秒"},
        {-0.5, "0 度 -30 分 0.00 秒"},
        {0.0, "0 度 0 分 0.00 秒"},
        // Rounded before splitting: never "59 分 60.00 秒".
        {39.9999999, "40 度 0 分 0.00 秒"},
        {39.5 - 0.01 / 3600, "39 度 29 分 59.99 秒"},
        {std::numeric_limits<double>::quiet_NaN(), "0 度 0 分 0.00 秒"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatDegreesMinutesSeconds(c.degrees), QString::fromUtf8(c.text)) << c.degrees;
}

TEST(GpsFixTextTest, TheOtherRowsFollowTheirFormats)
{
    // Altitude and quality stay at their defaults, which must give "0米" and an empty text. Date
    // and time parts are not padded with zeros.
    GPSFix fix;
    fix.year = 2009;
    fix.month = 7;
    fix.day = 5;
    fix.hour = 8;
    fix.minute = 3;
    fix.second = 9;
    fix.speed = 41.4848;
    fix.course = 84.4;
    fix.latitude = 39.908333333333;
    fix.longitude = 116.4;
    const GpsFixText text = FormatGpsFix(fix);
    EXPECT_EQ(text.time, QStringLiteral("2009-7-5 8:3:9"));
    EXPECT_EQ(text.speed, QStringLiteral("41.48 公里/小时"));
    EXPECT_EQ(text.course, QStringLiteral("84.40 度"));
    EXPECT_EQ(text.altitude, QStringLiteral("0米"));
    EXPECT_EQ(text.latitude, QStringLiteral("39 度 54 分 30.00 秒"));
    EXPECT_EQ(text.longitude, QStringLiteral("116 度 24 分 0.00 秒"));
    EXPECT_TRUE(text.quality.isEmpty()) << "no GGA heard";
}

TEST(GpsFixTextTest, AltitudeAndQualityFromGga)
{
    GPSFix fix;
    fix.altitude = 44;
    fix.satellitesUsed = 8;
    fix.hdop = 0.94;
    // HDOP 0.94 is cut to one decimal. Quality 0 drops the satellite count and HDOP although both
    // are still set in the fix.
    const struct
    {
        int quality;
        const char* text;
    } cases[] = {{1, "GPS定位 · 8颗 · HDOP 0.9"}, {2, "差分 · 8颗 · HDOP 0.9"}, {0, "无定位"}};
    for (const auto& c : cases) {
        fix.quality = static_cast<std::int8_t>(c.quality);
        const GpsFixText text = FormatGpsFix(fix);
        EXPECT_EQ(text.altitude, QStringLiteral("44米"));
        EXPECT_EQ(text.quality, QString::fromUtf8(c.text));
    }
}

} // namespace
