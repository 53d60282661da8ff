#pragma once

#include <QByteArray>
#include <cstdint>
#include <functional>
#include <vector>

// A Windows bitmap file as a painter would write it. `pixel(x, rowFromBottom)`
// gives a colour-table index, or 0xRRGGBB for 24 bits a pixel; rows are
// written bottom-up (top-down for a negative height) with their filler.
struct BitmapSpec
{
    int width = 1;
    int height = 1;
    int bits = 24;
    std::vector<std::uint32_t> palette; // 0xRRGGBB entries
    int colorsUsedField = -1;           // -1: the palette's size
    std::uint32_t compression = 0;
    std::function<std::uint32_t(int x, int rowFromBottom)> pixel;
};

QByteArray MakeBitmap(const BitmapSpec& layout);

// A square 24-bit picture of one colour.
QByteArray PlainBitmap(int width, int height, std::uint32_t rgb);
