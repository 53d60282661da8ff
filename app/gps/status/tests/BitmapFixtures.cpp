/*
 * Builds bitmap files in memory, byte by byte, for tests that read them back. MakeBitmap writes
 * the headers, the colour table and the padded rows, and takes its pixel values from the layout's
 * callback. PlainBitmap is a shortcut to it for a picture of one colour.
 */
#include "BitmapFixtures.h"

#include "common/LittleEndian.h"

#include <cstdlib>

namespace {

void AppendUInt16(QByteArray& out, int value)
{
    out.append(static_cast<char>(value & 0xFF));
    out.append(static_cast<char>((value >> 8) & 0xFF));
}

} // namespace

QByteArray MakeBitmap(const BitmapSpec& layout)
{
    const int rows = std::abs(layout.height);
    // Rows are padded to whole 4-byte units: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 * 4
    // = 16 bytes, one of them filler.
    const int stride = (layout.width * layout.bits + 31) / 32 * 4;
    const int tableBytes = static_cast<int>(layout.palette.size()) * 4;
    const int pixelOffset = 14 + 40 + tableBytes;

    QByteArray out("BM");
    le::AppendInt32(out, pixelOffset + stride * rows);
    le::AppendInt32(out, 0);
    le::AppendInt32(out, pixelOffset);
    le::AppendInt32(out, 40);
    le::AppendInt32(out, layout.width);
    le::AppendInt32(out, layout.height);
    AppendUInt16(out, 1);
    AppendUInt16(out, layout.bits);
    le::AppendInt32(out, static_cast<std::int32_t>(layout.compression));
    le::AppendInt32(out, stride * rows);
    le::AppendInt32(out, 2835);
    le::AppendInt32(out, 2835);
    le::AppendInt32(out, layout.colorsUsedField >= 0 ? layout.colorsUsedField
                                                     : static_cast<int>(layout.palette.size()));
    le::AppendInt32(out, 0);
    for (const std::uint32_t rgb : layout.palette)
        le::AppendInt32(out, static_cast<std::int32_t>(rgb & 0xFFFFFF));

    for (int fileRow = 0; fileRow < rows; ++fileRow) {
        // The callback counts rows from the bottom whatever the file order, so for height -2 the
        // first row written is row 1.
        const int fromBottom = layout.height > 0 ? fileRow : rows - 1 - fileRow;
        QByteArray row(stride, '\0');
        for (int x = 0; x < layout.width; ++x) {
            const std::uint32_t value = layout.pixel ? layout.pixel(x, fromBottom) : 0;
            if (layout.bits == 24) {
                row[x * 3] = static_cast<char>(value & 0xFF);
                row[x * 3 + 1] = static_cast<char>((value >> 8) & 0xFF);
                row[x * 3 + 2] = static_cast<char>((value >> 16) & 0xFF);
                continue;
            }
            const int bit = x * layout.bits;
            // The leftmost pixel takes the highest bits: at 4 bits, x = 0 is shifted by 4 and x =
            // 1 by 0. A value must fit in the pixel's bits, or it would spill into its neighbour.
            const int shift = 8 - layout.bits - bit % 8;
            row[bit / 8] =
                static_cast<char>(static_cast<unsigned char>(row[bit / 8]) | (value << shift));
        }
        out.append(row);
    }
    return out;
}

QByteArray PlainBitmap(int width, int height, std::uint32_t rgb)
{
    BitmapSpec layout;
    layout.width = width;
    layout.height = height;
    layout.pixel = [rgb](int, int) { return rgb; };
    return MakeBitmap(layout);
}
