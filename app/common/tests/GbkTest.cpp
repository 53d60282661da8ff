/*
 * Checks the GBK conversion in both directions, the replacement of missing characters, and the
 * cutting and reading of byte fields.
 */
#include "common/Gbk.h"

#include <gtest/gtest.h>

TEST(Gbk, RoundTripsChineseAndAscii)
{
    const QString text = QString::fromUtf8("北京市 Orvix2009");
    const QByteArray gbk = ToGbk(text);
    // Three Chinese characters of two bytes, one space and nine ASCII characters make 16 bytes.
    EXPECT_EQ(gbk.size(), 3 * 2 + 1 + 9);
    EXPECT_EQ(static_cast<unsigned char>(gbk[0]), 0xB1); // 北 = B1B1
    EXPECT_EQ(FromGbk(gbk), text);
}

TEST(Gbk, ReplacesCharactersGbkLacks)
{
    // The emoji is two UTF-16 units but one UTF-32 unit, so a single '?' appears.
    EXPECT_EQ(ToGbk(QString::fromUtf8("a😀b")), QByteArray("a?b"));
}

TEST(Gbk, CutNeverSplitsATwoByteCharacter)
{
    const QByteArray gbk = ToGbk(QString::fromUtf8("a北京"));
    struct Case
    {
        int max;
        QByteArray expected;
    };
    // Limits 4 and 2 fall inside a character and give 3 and 1 bytes.
    const Case cases[] = {{5, gbk}, {4, gbk.left(3)}, {3, gbk.left(3)}, {2, gbk.left(1)}, {0, {}}};
    for (const Case& c : cases)
        EXPECT_EQ(CutGbk(gbk, c.max), c.expected) << c.max;
}

TEST(Gbk, FieldStopsAtFirstZero)
{
    const char field[6] = {'a', 'b', '\0', 'c', '\0', '\0'};
    EXPECT_EQ(FromGbkField(field, 6), QString("ab"));
    const char full[2] = {'x', 'y'};
    EXPECT_EQ(FromGbkField(full, 2), QString("xy"));
}
