#include "level/mdl_init.h"

#include "level/mdl_Const.h"

void InitLevelOffsets()
{
    // From the one layout rule, so the table and the tools can never disagree.
    for (int n = 1; n <= zunk::kLevelCount; ++n)
        LevelOffsets[static_cast<std::size_t>(n)] = zunk::LevelOffset(n);
}
