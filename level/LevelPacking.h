#pragma once

#include <cstdint>
#include <span>

#include "level/LevelLayout.h"

namespace zunk {

// The stored form of a level: byte j holds cell 2j in its upper four bits and cell 2j + 1 in its
// lower four. Pure functions, so tools can pack a grid without going through the store's tables.

// Packs 672 tile codes (only their low four bits are kept) into 336 bytes.
void PackLevel(std::span<const std::int16_t, kCellCount> cells, std::span<std::uint8_t, kPackedLevelSize> packed);
// Unpacks 336 bytes into 672 tile codes 0..15.
void UnpackLevel(std::span<const std::uint8_t, kPackedLevelSize> packed, std::span<std::int16_t, kCellCount> cells);

} // namespace zunk
