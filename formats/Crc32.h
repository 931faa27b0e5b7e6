#pragma once

#include <cstdint>
#include <span>

namespace zunk {

// CRC32 as ROM catalogues and patch formats use it (zlib's): start from 0, feed blocks in order.
std::uint32_t Crc32(std::uint32_t crc, std::span<const std::uint8_t> data);

inline std::uint32_t Crc32(std::span<const std::uint8_t> data)
{
    return Crc32(0, data);
}

} // namespace zunk
