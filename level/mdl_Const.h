#pragma once

#include <array>
#include <cstdint>

#include "level/LevelLayout.h"

// The three process-wide tables of the level store; the geometry is LevelLayout.h's.

// File offset of each level, indexed 1..112 (entry 0 is unused).
extern std::array<std::int32_t, zunk::kLevelCount + 1> LevelOffsets;
// The grid being edited: 672 tile codes 0..15, row-major, 28 to a row.
extern std::array<std::int16_t, zunk::kCellCount> LevelTiles;
// The packed level as last read or written: 336 byte values 0..255.
// Kept as the store was designed with it, though nothing in the editor reads it.
extern std::array<std::int16_t, zunk::kPackedLevelSize> LevelBytes;
