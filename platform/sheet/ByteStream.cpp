#include "sheet/ByteStream.h"

namespace kelda {

void ByteWriter::text16(const std::string& text)
{
    std::size_t size = text.size();
    if (size > 0xFFFF) {
        size = 0xFFFF;
        // Step back over UTF-8 continuation bytes so no character is split.
        while (size > 0 && (static_cast<unsigned char>(text[size]) & 0xC0) == 0x80)
            --size;
    }
    u16(static_cast<std::uint16_t>(size));
    raw(text.data(), size);
}

std::string ByteReader::text16()
{
    const std::uint16_t size = u16();
    const std::uint8_t* p = span(size);
    return p ? std::string(reinterpret_cast<const char*>(p), size) : std::string();
}

} // namespace kelda
