/*
 * Defines the three shared level tables, zero-filled until other code writes them.
 */
#include "level/mdl_Const.h"

std::array<std::int32_t, zunk::kLevelCount + 1> LevelOffsets{};
std::array<std::int16_t, zunk::kCellCount> LevelTiles{};
std::array<std::int16_t, zunk::kPackedLevelSize> LevelBytes{};
