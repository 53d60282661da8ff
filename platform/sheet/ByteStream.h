#pragma once

// Little-endian encoding with bounds: the writer appends to a byte vector, the reader never
// reads past the end of its buffer and turns every shortfall into a failed state.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace kelda {

class ByteWriter
{
public:
    void u8(std::uint8_t v) { bytes_.push_back(v); }
    void u16(std::uint16_t v) { put(v, 2); }
    void u32(std::uint32_t v) { put(v, 4); }
    void i32(std::int32_t v) { put(static_cast<std::uint32_t>(v), 4); }
    void u64(std::uint64_t v) { put(v, 8); }
    void raw(const void* data, std::size_t size)
    {
        const auto* p = static_cast<const std::uint8_t*>(data);
        bytes_.insert(bytes_.end(), p, p + size);
    }
    // A string of at most 65535 bytes with a 16-bit length; longer text is cut on a UTF-8
    // character boundary.
    void text16(const std::string& text);

    std::size_t size() const { return bytes_.size(); }
    std::vector<std::uint8_t>& bytes() { return bytes_; }

private:
    void put(std::uint64_t v, int count)
    {
        for (int i = 0; i < count; ++i)
            bytes_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    std::vector<std::uint8_t> bytes_;
};

class ByteReader
{
public:
    ByteReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool ok() const { return ok_; }
    std::size_t offset() const { return pos_; }
    std::size_t remaining() const { return ok_ ? size_ - pos_ : 0; }
    // True when `count` records of `recordSize` bytes can still follow; a failed check fails
    // the reader, so a lying count never reaches an allocation.
    bool canHold(std::uint64_t count, std::size_t recordSize)
    {
        if (!ok_ || (recordSize != 0 && count > remaining() / recordSize))
            ok_ = false;
        return ok_;
    }

    std::uint8_t u8() { return static_cast<std::uint8_t>(get(1)); }
    std::uint16_t u16() { return static_cast<std::uint16_t>(get(2)); }
    std::uint32_t u32() { return static_cast<std::uint32_t>(get(4)); }
    std::int32_t i32() { return static_cast<std::int32_t>(static_cast<std::uint32_t>(get(4))); }
    std::uint64_t u64() { return get(8); }
    bool raw(void* out, std::size_t size)
    {
        if (!take(size))
            return false;
        std::memcpy(out, data_ + pos_ - size, size);
        return true;
    }
    std::string text16();
    // Pointer to the next `size` bytes, which are then skipped; nullptr when they are not there.
    const std::uint8_t* span(std::size_t size)
    {
        return take(size) ? data_ + pos_ - size : nullptr;
    }

private:
    bool take(std::size_t size)
    {
        if (!ok_ || size > size_ - pos_) {
            ok_ = false;
            return false;
        }
        pos_ += size;
        return true;
    }
    std::uint64_t get(int count)
    {
        if (!take(static_cast<std::size_t>(count)))
            return 0;
        const auto bytes = static_cast<std::size_t>(count);
        std::uint64_t v = 0;
        for (std::size_t i = 0; i < bytes; ++i)
            v |= std::uint64_t(data_[pos_ - bytes + i]) << (8 * i);
        return v;
    }

    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

// Reads little-endian fields at a known-good position (bounds already checked).
inline std::int32_t LoadI32(const std::uint8_t* p)
{
    return static_cast<std::int32_t>(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 |
                                     std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24);
}

} // namespace kelda
