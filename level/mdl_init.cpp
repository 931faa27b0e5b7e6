#include "level/mdl_init.h"

#include "level/mdl_Const.h"

void InitLevelOffsets()
{
    // 3152 = 8192 - 15 * 336: from the last level of a group past the unused tail to the next group.
    constexpr std::int32_t kLevelStep = zunk::kPackedLevelSize;
    constexpr std::int32_t kGroupStep = zunk::kGroupStride - (zunk::kLevelsPerGroup - 1) * zunk::kPackedLevelSize;

    LevelOffsets[1] = zunk::kHeaderSize;
    for (int n = 2; n <= zunk::kLevelCount; ++n) {
        const bool startsGroup = (n - 1) % zunk::kLevelsPerGroup == 0;
        LevelOffsets[n] = LevelOffsets[n - 1] + (startsGroup ? kGroupStep : kLevelStep);
    }
}
