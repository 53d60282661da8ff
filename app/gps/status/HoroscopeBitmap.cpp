/*
 * Decodes a bitmap file held in memory into plain blue-green-red rows. The headers are checked
 * first, then the colour table is copied, then the size of the pixel data is compared with the
 * file; only after that are pixels read. Each check relies on the ones before it, so their order
 * matters.
 */
#include "gps/status/HoroscopeBitmap.h"

#include <algorithm>

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kUncompressed = 0;

std::uint16_t U16(const std::uint8_t* p)
{
    // Bytes are combined one by one, so neither the machine's byte order nor the alignment of the
    // pointer matters.
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

std::uint32_t U32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::int32_t I32(const std::uint8_t* p)
{
    return static_cast<std::int32_t>(U32(p));
}

// The colour-table index of pixel x in a row of `bits` per pixel, high bits first.
unsigned IndexAt(const std::uint8_t* row, int x, int bits)
{
    const int bit = x * bits;
    // With 4 bits, pixel 0 shifts by 4 and takes the high half of the byte, pixel 1 shifts by 0
    // and takes the low half.
    const int shift = 8 - bits - bit % 8;
    return (row[bit / 8] >> shift) & ((1u << bits) - 1u);
}

} // namespace

std::optional<HoroscopeBitmap> ReadHoroscopeBitmap(const std::uint8_t* data, std::size_t size)
{
    // Must come first: the fixed fields below lie within these 54 bytes, and the subtraction in
    // the next size check cannot wrap once they are present.
    if (size < kFileHeaderSize + kInfoHeaderSize || data[0] != 'B' || data[1] != 'M')
        return std::nullopt;
    const std::uint32_t pixelOffset = U32(data + 10);
    const std::uint8_t* info = data + kFileHeaderSize;
    const std::uint32_t infoSize = U32(info);
    if (infoSize < kInfoHeaderSize || infoSize > size - kFileHeaderSize)
        return std::nullopt;

    // Widened to 64 bits so that the absolute value of the smallest 32-bit height is still
    // representable.
    const std::int64_t width = I32(info + 4);
    const std::int64_t signedHeight = I32(info + 8);
    const int bits = U16(info + 14);
    const std::uint32_t compression = U32(info + 16);
    const std::uint32_t colorsUsed = U32(info + 32);
    const std::int64_t height = std::abs(signedHeight);
    if (U16(info + 12) != 1 || compression != kUncompressed ||
        (bits != 1 && bits != 4 && bits != 8 && bits != 24))
        return std::nullopt;
    // The side limit also keeps the size sums below far from overflowing.
    if (width <= 0 || height <= 0 || width > kMaxHoroscopeBitmapSide ||
        height > kMaxHoroscopeBitmapSide)
        return std::nullopt;

    // The colour table follows the info header; the file must hold all of it.
    std::vector<std::uint8_t> table;
    if (bits <= 8) {
        const std::uint32_t capacity = 1u << bits;
        // A count above what the index can address is cut down: a 4-bit picture has at most 16
        // entries, 64 bytes.
        const std::uint32_t entries = colorsUsed == 0 ? capacity : std::min(colorsUsed, capacity);
        // Cannot pass the end of the data, as the info header was found to fit, so the subtraction
        // below does not wrap.
        const std::size_t tableOffset = kFileHeaderSize + infoSize;
        if (static_cast<std::uint64_t>(entries) * 4 > size - tableOffset)
            return std::nullopt;
        table.assign(data + tableOffset, data + tableOffset + entries * 4);
    }

    // Rows are padded to 4 bytes; a last row without its filler is still whole.
    const auto rowBits = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(bits);
    const std::uint64_t rowBytes = (rowBits + 7) / 8;
    // For 3 pixels of 24 bits a row has 9 bytes and a stride of 12. Two rows at offset 54 then
    // need 54 + 12 + 9 = 75 bytes.
    const std::uint64_t stride = (rowBits + 31) / 32 * 4;
    const std::uint64_t needed =
        pixelOffset + stride * static_cast<std::uint64_t>(height - 1) + rowBytes;
    if (needed > size)
        return std::nullopt;

    HoroscopeBitmap bitmap;
    bitmap.width = static_cast<int>(width);
    bitmap.height = static_cast<int>(height);
    bitmap.pixels.resize(static_cast<std::size_t>(width * height * 3));
    const std::size_t entries = table.size() / 4;
    for (std::int64_t fileRow = 0; fileRow < height; ++fileRow) {
        const std::uint8_t* row = data + pixelOffset + stride * static_cast<std::uint64_t>(fileRow);
        // A negative height stores the top row first.
        const std::int64_t fromBottom = signedHeight > 0 ? fileRow : height - 1 - fileRow;
        std::uint8_t* out = bitmap.pixels.data() + fromBottom * width * 3;
        for (int x = 0; x < width; ++x, out += 3) {
            if (bits == 24) {
                std::copy(row + x * 3, row + x * 3 + 3, out);
                continue;
            }
            // Table entries take 4 bytes, of which the first three are copied; the index is
            // checked because a short table may not cover it.
            const unsigned index = IndexAt(row, x, bits);
            if (index < entries)
                std::copy(table.data() + index * 4, table.data() + index * 4 + 3, out);
            else
                std::fill(out, out + 3, std::uint8_t{0});
        }
    }
    return bitmap;
}
