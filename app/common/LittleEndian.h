#pragma once

#include <QByteArray>
#include <cstdint>

// Little-endian fields of the stored record formats.
namespace le {

inline std::int32_t ReadInt32(const char* p)
{
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return static_cast<std::int32_t>(
        static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
        static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24);
}

inline void AppendInt32(QByteArray& out, std::int32_t value)
{
    const auto v = static_cast<std::uint32_t>(value);
    out.append(static_cast<char>(v & 0xFF));
    out.append(static_cast<char>((v >> 8) & 0xFF));
    out.append(static_cast<char>((v >> 16) & 0xFF));
    out.append(static_cast<char>((v >> 24) & 0xFF));
}

// Appends `gbk` as a zero-filled field of `size` bytes; the caller cut it to fit.
inline void AppendField(QByteArray& out, const QByteArray& gbk, int size)
{
    out.append(gbk.left(size));
    out.append(QByteArray(size - static_cast<int>(std::min<qsizetype>(gbk.size(), size)), '\0'));
}

} // namespace le
