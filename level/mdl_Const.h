#pragma once

#include <array>
#include <cstdint>

// Geometry of a level and of the ROM file, and the three process-wide tables of the level store.
namespace zunk {

inline constexpr int kLevelCount = 112;
inline constexpr int kColumns = 28;
inline constexpr int kRows = 24;
inline constexpr int kCellCount = kColumns * kRows;     // 672
inline constexpr int kPackedLevelSize = kCellCount / 2; // 336
inline constexpr int kHeaderSize = 16;
inline constexpr int kLevelsPerGroup = 16;
inline constexpr int kGroupStride = 8192;

// The offset of level n (1..112) in closed form; the table below must agree with it.
constexpr std::int32_t LevelOffset(int n)
{
    return kHeaderSize + kGroupStride * ((n - 1) / kLevelsPerGroup) + kPackedLevelSize * ((n - 1) % kLevelsPerGroup);
}

} // namespace zunk

// File offset of each level, indexed 1..112 (entry 0 is unused).
extern std::array<std::int32_t, zunk::kLevelCount + 1> LevelOffsets;
// The grid being edited: 672 tile codes 0..15, row-major, 28 to a row.
extern std::array<std::int16_t, zunk::kCellCount> LevelTiles;
// The packed level as last read or written: 336 byte values 0..255.
extern std::array<std::int16_t, zunk::kPackedLevelSize> LevelBytes;
