/*
 * Packing and unpacking are inverses for codes 0..15, with two cells to each byte.
 */
#include "level/LevelPacking.h"

namespace zunk {

void PackLevel(std::span<const std::int16_t, kCellCount> cells, std::span<std::uint8_t, kPackedLevelSize> packed)
{
    // Codes 3 and 10 become 0x3A; without its mask, a second code above 15 would spill into the
    // first one's bits.
    for (std::size_t j = 0; j < packed.size(); ++j)
        packed[j] = static_cast<std::uint8_t>(((cells[2 * j] & 0x0F) << 4) | (cells[2 * j + 1] & 0x0F));
}

void UnpackLevel(std::span<const std::uint8_t, kPackedLevelSize> packed, std::span<std::int16_t, kCellCount> cells)
{
    for (std::size_t j = 0; j < packed.size(); ++j) {
        const std::uint8_t b = packed[j];
        cells[2 * j] = static_cast<std::int16_t>(b >> 4);
        cells[2 * j + 1] = static_cast<std::int16_t>(b & 0x0F);
    }
}

} // namespace zunk
