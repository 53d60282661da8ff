#pragma once

#include <cstddef>
#include <cstdint>

namespace kelda {

// CRC-32 (IEEE 802.3, reflected polynomial 0xEDB88320), as zip and PNG use it. Pass the previous
// result as `crc` to continue over several buffers.
std::uint32_t Crc32(const void* data, std::size_t size, std::uint32_t crc = 0);

} // namespace kelda
