/*
 * Carries a running checksum over one more block using zlib's crc32_z.
 */
#include "formats/Crc32.h"

#include <zlib.h>

namespace zunk {

std::uint32_t Crc32(std::uint32_t crc, std::span<const std::uint8_t> data)
{
    return static_cast<std::uint32_t>(::crc32_z(crc, data.data(), data.size()));
}

} // namespace zunk
