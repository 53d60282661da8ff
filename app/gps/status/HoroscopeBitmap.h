#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// The sky plot's background: a picture expanded to 3 bytes a pixel (blue,
// green, red), rows bottom-up as a Windows bitmap stores them, without filler.
struct HoroscopeBitmap
{
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels; // height rows of width * 3 bytes, the bottom row first

    const std::uint8_t* Pixel(int x, int rowFromBottom) const
    {
        const std::size_t index =
            static_cast<std::size_t>(rowFromBottom) * static_cast<std::size_t>(width) +
            static_cast<std::size_t>(x);
        return pixels.data() + index * 3;
    }
};

// Reads an uncompressed Windows bitmap of 1, 4, 8 or 24 bits a pixel,
// expanding colour-table pictures through their table (a table of 0 entries
// holds 2^bits). Anything else, and any file too short for what its headers
// announce, gives nullopt; nothing outside `data` is read. Pixels whose index
// lies beyond a short colour table are black.
std::optional<HoroscopeBitmap> ReadHoroscopeBitmap(const std::uint8_t* data, std::size_t size);

// Sides beyond this are refused, so a header cannot ask for gigabytes.
constexpr int kMaxHoroscopeBitmapSide = 4096;
