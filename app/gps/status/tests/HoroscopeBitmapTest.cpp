/*
 * Checks the bitmap reader against files generated by MakeBitmap, then against the shipped
 * picture. Valid layouts are read back pixel by pixel, with rows counted from the bottom on both
 * sides. Refusals are checked by shortening a good file or by patching one of its header fields.
 */
#include "gps/status/HoroscopeBitmap.h"

#include "BitmapFixtures.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

std::optional<HoroscopeBitmap> Read(const QByteArray& file)
{
    return ReadHoroscopeBitmap(reinterpret_cast<const std::uint8_t*>(file.constData()),
                               static_cast<std::size_t>(file.size()));
}

// Pixels are stored blue, green, red; packing them as 0xRRGGBB lets them be compared directly with
// palette entries and callback values.
std::uint32_t Rgb(const HoroscopeBitmap& bitmap, int x, int rowFromBottom)
{
    const std::uint8_t* bgr = bitmap.Pixel(x, rowFromBottom);
    return static_cast<std::uint32_t>(bgr[2]) << 16 | static_cast<std::uint32_t>(bgr[1]) << 8 |
           bgr[0];
}

// A colour per index, distinct for every index of an 8-bit table.
std::vector<std::uint32_t> Palette(int entries)
{
    std::vector<std::uint32_t> palette;
    // The low byte grows by 3 per index, and 3 shares no factor with 256, so 256 entries stay
    // distinct even where the mask cuts a carry.
    for (int i = 0; i < entries; ++i)
        palette.push_back(static_cast<std::uint32_t>(0x010203 * i + 0x102030) & 0xFFFFFF);
    return palette;
}

TEST(HoroscopeBitmapTest, ExpandsEveryDepthThroughItsTableAndSkipsTheFiller)
{
    // Widths chosen so that every row carries filler bytes.
    for (const int bits : {1, 4, 8, 24}) {
        // Five pixels take 1, 3, 5 and 15 bytes at the four depths, leaving 3, 1, 3 and 1 bytes of
        // filler.
        SCOPED_TRACE(bits);
        BitmapSpec layout;
        layout.bits = bits;
        layout.width = 5;
        layout.height = 3;
        const int entries = bits == 24 ? 0 : 1 << bits;
        if (bits != 24)
            layout.palette = Palette(entries);
        // Below 24 bits the value is a table index, kept in range by the modulo. At 24 bits
        // entries is 0, but that branch never divides by it.
        const auto value = [bits, entries](int x, int y) -> std::uint32_t {
            return bits == 24 ? static_cast<std::uint32_t>(0x112233 * (x + 1) + y) & 0xFFFFFF
                              : static_cast<std::uint32_t>(x + 2 * y) % entries;
        };
        layout.pixel = value;
        const std::optional<HoroscopeBitmap> bitmap = Read(MakeBitmap(layout));
        ASSERT_TRUE(bitmap);
        EXPECT_EQ(bitmap->width, 5);
        EXPECT_EQ(bitmap->height, 3);
        ASSERT_EQ(bitmap->pixels.size(), 5u * 3 * 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) {
                const std::uint32_t expected =
                    bits == 24 ? value(x, y) : layout.palette[value(x, y)];
                EXPECT_EQ(Rgb(*bitmap, x, y), expected) << x << "," << y;
            }
    }
}

// The header field says 0 while all 16 entries are present. Pixel 2 uses index 13 + 2 = 15, the
// last one, so a reader that took the table as empty or short would fail here.
TEST(HoroscopeBitmapTest, ATableOfNoEntriesHoldsTwoToTheBits)
{
    BitmapSpec layout;
    layout.bits = 4;
    layout.width = 3;
    layout.palette = Palette(16);
    layout.colorsUsedField = 0;
    layout.pixel = [](int x, int) { return static_cast<std::uint32_t>(13 + x); };
    const std::optional<HoroscopeBitmap> bitmap = Read(MakeBitmap(layout));
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(Rgb(*bitmap, 2, 0), layout.palette[15]);
}

// Only two colours are stored, so index 1 is the last valid one and 200 must give black instead of
// a read past the table.
TEST(HoroscopeBitmapTest, IndicesBeyondAShortTableAreBlack)
{
    BitmapSpec layout;
    layout.bits = 8;
    layout.width = 2;
    layout.palette = Palette(2);
    layout.pixel = [](int x, int) { return x == 0 ? 1u : 200u; };
    const std::optional<HoroscopeBitmap> bitmap = Read(MakeBitmap(layout));
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(Rgb(*bitmap, 0, 0), layout.palette[1]);
    EXPECT_EQ(Rgb(*bitmap, 1, 0), 0u);
}

// A negative height means the top row comes first in the file. The reader must turn the rows round
// and report the height as positive 2.
TEST(HoroscopeBitmapTest, TopDownRowsAreStoredBottomUp)
{
    BitmapSpec layout;
    layout.width = 1;
    layout.height = -2;
    layout.pixel = [](int, int y) { return y == 0 ? 0x0000FFu : 0xFF0000u; };
    const std::optional<HoroscopeBitmap> bitmap = Read(MakeBitmap(layout));
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->height, 2);
    EXPECT_EQ(Rgb(*bitmap, 0, 0), 0x0000FFu);
    EXPECT_EQ(Rgb(*bitmap, 0, 1), 0xFF0000u);
}

// Each row is 6 bytes plus 2 of filler, so the file has 54 + 1024 + 32 = 1110 bytes. The shortest
// accepted length is 1108, and the loop tries 0 to 1107.
TEST(HoroscopeBitmapTest, EveryTruncationIsRefused)
{
    BitmapSpec layout;
    layout.bits = 8;
    layout.width = 6; // two filler bytes a row
    layout.height = 4;
    layout.palette = Palette(256);
    layout.pixel = [](int x, int y) { return static_cast<std::uint32_t>(x * y); };
    const QByteArray file = MakeBitmap(layout);
    ASSERT_TRUE(Read(file));
    // The filler after the last row may be missing; nothing before it.
    EXPECT_TRUE(Read(file.left(file.size() - 2)));
    for (qsizetype length = 0; length < file.size() - 2; ++length)
        EXPECT_FALSE(Read(file.left(length))) << length;
}

TEST(HoroscopeBitmapTest, RefusesWhatIsNoUncompressedBitmapOfTheKnownDepths)
{
    const QByteArray good = PlainBitmap(4, 4, 0x808080);
    ASSERT_TRUE(Read(good));
    // Works on a copy of the good file, so each case differs from it in one field only. Offsets
    // count from the start of the file and values are little-endian: 18 is the width, 22 the
    // height, 28 the bits per pixel.
    const auto patched = [&good](int offset, std::initializer_list<unsigned char> bytes) {
        QByteArray file = good;
        int i = offset;
        for (const unsigned char b : bytes)
            file[i++] = static_cast<char>(b);
        return file;
    };
    EXPECT_FALSE(Read(patched(0, {'B', 'A'})));
    EXPECT_FALSE(Read(patched(28, {16, 0}))) << "16 bits";
    EXPECT_FALSE(Read(patched(28, {32, 0}))) << "32 bits";
    EXPECT_FALSE(Read(patched(30, {1, 0, 0, 0}))) << "RLE";
    EXPECT_FALSE(Read(patched(26, {2, 0}))) << "planes";
    EXPECT_FALSE(Read(patched(18, {0, 0, 0, 0}))) << "width 0";
    EXPECT_FALSE(Read(patched(22, {0, 0, 0, 0}))) << "height 0";
    EXPECT_FALSE(Read(patched(18, {0xFF, 0xFF, 0xFF, 0x7F}))) << "huge width";
    // -2147483648 has no positive counterpart in 32 bits, so it cannot simply be negated like
    // other top-down heights.
    EXPECT_FALSE(Read(patched(22, {0, 0, 0, 0x80}))) << "most negative height";
    EXPECT_FALSE(Read(patched(14, {12, 0, 0, 0}))) << "core header";
    EXPECT_FALSE(Read(patched(14, {0xFF, 0xFF, 0, 0}))) << "header beyond the file";
    // The offset 0xFFFFFFF0 would be -16 if taken as signed, so it must be refused under either
    // reading.
    EXPECT_FALSE(Read(patched(10, {0xF0, 0xFF, 0xFF, 0xFF}))) << "pixels beyond the file";
}

TEST(HoroscopeBitmapTest, TheShippedPictureIsASquareBitmap)
{
    // The macro must expand to a string literal with the picture's path. The picture has to be
    // square because DrawSkyPlot returns a null image for any other shape.
    QFile file(QStringLiteral(ORVIX_SHIPPED_HOROSCOPE));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const std::optional<HoroscopeBitmap> bitmap = Read(file.readAll());
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->width, bitmap->height);
    EXPECT_GE(bitmap->width, 200);
}

} // namespace
