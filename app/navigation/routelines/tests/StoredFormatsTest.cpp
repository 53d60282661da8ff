/*
 * Checks the stored bytes of the index and route-line formats by encoding small lists, comparing
 * slices at fixed offsets, and decoding them again. Names are tried just past each field's limit,
 * and counts that disagree with the file size must not yield more records than the bytes can hold.
 * Expected integers are built with the same helper the index encoder uses, so these tests pin
 * offsets and widths rather than byte order.
 */
#include "common/Gbk.h"
#include "common/LittleEndian.h"
#include "navigation/routelines/RouteLineFile.h"
#include "navigation/storeditems/IndexFile.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

QByteArray Int32(std::int32_t value)
{
    QByteArray bytes;
    le::AppendInt32(bytes, value);
    return bytes;
}

} // namespace

TEST(IndexFile, LaysOutCountThenFixedEntries)
{
    const QByteArray file = EncodeIndex({{7, QStringLiteral("甲线")}});
    ASSERT_EQ(file.size(), 4 + 56);
    EXPECT_EQ(file.left(4), Int32(1));
    EXPECT_EQ(file.mid(4, 4), Int32(7));
    EXPECT_EQ(file.mid(8, 4), ToGbk(QStringLiteral("甲线")));
    EXPECT_EQ(file.mid(12, 46), QByteArray(46, '\0')); // rest of the name and the padding
    EXPECT_EQ(DecodeIndex(file), (std::vector<IndexEntry>{{7, QStringLiteral("甲线")}}));
}

TEST(IndexFile, NamesAreCutOnCharacterBoundaryToFortyNineBytes)
{
    const QString chinese25 = QString(25, QChar(0x8DEF)); // 路 × 25 = 50 bytes
    const QString odd = "a" + chinese25;                  // 51 bytes
    // 49 bytes is an odd limit, so the 25th two-byte character would be split; it is dropped
    // whole, leaving 48 bytes.
    EXPECT_EQ(FitIndexName(chinese25), QString(24, QChar(0x8DEF)));
    // The one-byte "a" shifts the pairs: 1 + 24 × 2 = 49 fills the limit exactly.
    EXPECT_EQ(FitIndexName(odd), "a" + QString(24, QChar(0x8DEF)));
    const std::vector<IndexEntry> decoded = DecodeIndex(EncodeIndex({{1, odd}}));
    ASSERT_EQ(decoded.size(), 1u);
    EXPECT_EQ(decoded[0].name, FitIndexName(odd));
}

TEST(IndexFile, DamagedCountsAreBoundedByTheFile)
{
    // Dropping the count leaves 112 bytes of entries, so each case can put its own count in front.
    const QByteArray two = EncodeIndex({{1, "a"}, {2, "b"}}).mid(4);
    struct Case
    {
        const char* what;
        QByteArray file;
        std::size_t entries;
    };
    // In the last case the body is 112 + 4 + 1 = 117 bytes, which rounds up to three records of
    // 56.
    const Case cases[] = {
        {"count beyond the entries", Int32(5) + two, 2},
        {"huge count", Int32(std::numeric_limits<std::int32_t>::max()) + two, 2},
        {"negative count", Int32(-3) + two, 0},
        {"shorter than a count", QByteArray("\x01\x00", 2), 0},
        {"last entry cut short", Int32(3) + two + Int32(3) + "c", 3},
    };
    for (const Case& c : cases) {
        const std::vector<IndexEntry> entries = DecodeIndex(c.file);
        EXPECT_EQ(entries.size(), c.entries) << c.what;
    }
    // The missing bytes of a record cut short read as zeros.
    const std::vector<IndexEntry> cut = DecodeIndex(Int32(3) + two + Int32(3) + "c");
    EXPECT_EQ(cut.back(), (IndexEntry{3, "c"}));
}

TEST(RouteLineFile, StoresTruncatedProductsAndLoadsThemBack)
{
    const RouteLinePoint point{1, ToStoredDegrees(116.4), ToStoredDegrees(39.9),
                               QStringLiteral("航路点1")};
    EXPECT_EQ(point.longitude, static_cast<int>(116.4 * 360000));
    // One stored unit is 1/360000 of a degree, a hundredth of an arc second.
    EXPECT_EQ(point.longitude, 41904000);
    EXPECT_EQ(point.latitude, static_cast<int>(39.9 * 360000));
    EXPECT_DOUBLE_EQ(FromStoredDegrees(point.longitude), 116.4);
    EXPECT_DOUBLE_EQ(FromStoredDegrees(point.latitude), 39.9);

    const QByteArray file = EncodeRouteLine({point});
    // A record is three 4-byte integers and a 20-byte name, hence 32 bytes.
    ASSERT_EQ(file.size(), 4 + 32);
    EXPECT_EQ(file.left(4), Int32(1));
    EXPECT_EQ(file.mid(4, 4), Int32(1));
    EXPECT_EQ(file.mid(8, 4), Int32(point.longitude));
    EXPECT_EQ(file.mid(12, 4), Int32(point.latitude));
    // The name takes 7 bytes in GBK, three pairs and a digit, so 13 zeros follow.
    EXPECT_EQ(file.mid(16, 20), ToGbk(point.name).leftJustified(20, '\0'));

    const std::vector<RouteLinePoint> decoded = DecodeRouteLine(file);
    ASSERT_EQ(decoded.size(), 1u);
    EXPECT_EQ(decoded[0].number, 1);
    EXPECT_EQ(decoded[0].longitude, point.longitude);
    EXPECT_EQ(decoded[0].latitude, point.latitude);
    EXPECT_EQ(decoded[0].name, point.name);
}

TEST(RouteLineFile, DegreesTruncateTowardZeroAndStayInTheField)
{
    // Flooring would turn -0.36 into -1, so that case pins truncation. Converting an out-of-range
    // double or a NaN to int is undefined in C++, so the expected results are the int limits and
    // 0.
    const std::pair<double, int> cases[] = {
        {-116.4, -41904000},
        {-0.000001, 0}, // -0.36 units
        {0.0000049, 1}, // 1.764 units
        {1e10, std::numeric_limits<int>::max()},
        {-1e10, std::numeric_limits<int>::min()},
        {std::nan(""), 0},
    };
    for (const auto& [degrees, units] : cases)
        EXPECT_EQ(ToStoredDegrees(degrees), units) << degrees;
}

TEST(RouteLineFile, WaypointNamesAreCutToNineteenBytes)
{
    const QString ten = QString(10, QChar(0x822A)); // 航 × 10 = 20 bytes
    // Nineteen bytes hold nine two-byte characters, 18 bytes; the tenth would need a twentieth.
    EXPECT_EQ(FitWaypointName(ten), QString(9, QChar(0x822A)));
    const std::vector<RouteLinePoint> decoded = DecodeRouteLine(EncodeRouteLine({{1, 0, 0, ten}}));
    ASSERT_EQ(decoded.size(), 1u);
    EXPECT_EQ(decoded[0].name, QString(9, QChar(0x822A)));
    // A damaged file's count is bounded by its size.
    QByteArray damaged = EncodeRouteLine({{1, 2, 3, "x"}});
    // Only the count changes; the single 32-byte record behind it still limits the result to one.
    damaged.replace(0, 4, Int32(1000));
    EXPECT_EQ(DecodeRouteLine(damaged).size(), 1u);
}
