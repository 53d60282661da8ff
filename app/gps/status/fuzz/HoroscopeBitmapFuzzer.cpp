// Arbitrary bytes as the sky plot's background file: the reader must refuse
// or expand them without reading outside the input, and what it accepts must
// hold exactly the pixels its size announces.

#include "gps/status/HoroscopeBitmap.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::optional<HoroscopeBitmap> bitmap = ReadHoroscopeBitmap(data, size);
    if (bitmap && bitmap->pixels.size() != static_cast<std::size_t>(bitmap->width) *
                                               static_cast<std::size_t>(bitmap->height) * 3)
        std::abort();
    return 0;
}
