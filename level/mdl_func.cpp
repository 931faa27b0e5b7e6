#include "level/mdl_func.h"

#include <algorithm>
#include <array>

#include "level/LevelPacking.h"
#include "level/RomFile.h"
#include "level/mdl_Const.h"

namespace {

const std::int16_t* g_curLevel = nullptr;
// The opening of the ROM file that the grid was last loaded from (0: none).
std::uint64_t g_loadedFrom = 0;
// The opening of the ROM file in which the last load failed (0: none).
std::uint64_t g_failedIn = 0;

int CurrentLevel()
{
    return g_curLevel ? *g_curLevel : 0;
}

bool IsLevelNumber(int level)
{
    return level >= 1 && level <= zunk::kLevelCount;
}

} // namespace

void BindCurLevel(const std::int16_t* curLevel)
{
    g_curLevel = curLevel;
}

zunk::Status LoadLevel()
{
    const int level = CurrentLevel();
    if (!IsLevelNumber(level))
        return zunk::Status::Ok();

    std::array<std::uint8_t, zunk::kPackedLevelSize> packed{};
    if (auto st = zunk::ReadRomBlock(static_cast<std::uint64_t>(LevelOffsets[level]), packed); !st.ok()) {
        // The grid no longer matches CurLevel: saving it there would overwrite that level with another one.
        g_loadedFrom = 0;
        g_failedIn = zunk::RomFileGeneration();
        return st;
    }

    zunk::UnpackLevel(packed, LevelTiles);
    std::copy(packed.begin(), packed.end(), LevelBytes.begin());
    g_loadedFrom = zunk::RomFileGeneration();
    g_failedIn = 0;
    return zunk::Status::Ok();
}

zunk::Status SaveLevel()
{
    const int level = CurrentLevel();
    if (!IsLevelNumber(level))
        return zunk::Status::Ok();
    if (!zunk::IsRomFileOpen())
        return zunk::Status::Failure("No ROM file is open.");
    if (g_loadedFrom != zunk::RomFileGeneration()) {
        // Nothing loaded from this file yet writes nothing; a failed load says so, as a save is expected.
        if (g_failedIn == zunk::RomFileGeneration())
            return zunk::Status::Failure("The level was not read from the ROM file, so it was not written back.");
        return zunk::Status::Ok();
    }

    std::array<std::uint8_t, zunk::kPackedLevelSize> packed{};
    zunk::PackLevel(LevelTiles, packed);

    if (auto st = zunk::WriteRomBlock(static_cast<std::uint64_t>(LevelOffsets[level]), packed); !st.ok())
        return st;
    std::copy(packed.begin(), packed.end(), LevelBytes.begin());
    return zunk::Status::Ok();
}
