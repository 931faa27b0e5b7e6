#include "level/mdl_func.h"

#include <algorithm>

#include "level/Level.h"
#include "level/LevelPacking.h"
#include "level/RomFile.h"
#include "level/mdl_Const.h"

namespace {

const std::int16_t* g_curLevel = nullptr;
// False after a failed load: the grid then holds another level than CurLevel.
bool g_gridIsCurLevel = true;

int CurrentLevel()
{
    return g_curLevel ? *g_curLevel : 0;
}

} // namespace

void BindCurLevel(const std::int16_t* curLevel)
{
    g_curLevel = curLevel;
}

// LoadLevel and SaveLevel are the editor's front on the process's RomFile: the level moves through
// RomFile::ReadLevel and RomFile::WriteLevel, as the tools' levels do, at the offsets LevelOffsets
// holds (InitLevelOffsets fills it from the same LevelOffset).

zunk::Status LoadLevel()
{
    const int level = CurrentLevel();
    if (!zunk::IsLevelNumber(level))
        return zunk::Status::Ok();

    zunk::Level::Packed packed{};
    if (auto st = zunk::ProcessRomFile().ReadLevel(level, packed); !st.ok()) {
        // The grid no longer matches CurLevel: saving it there would overwrite that level with another one.
        g_gridIsCurLevel = false;
        return st;
    }

    zunk::UnpackLevel(packed, LevelTiles);
    std::copy(packed.begin(), packed.end(), LevelBytes.begin());
    g_gridIsCurLevel = true;
    return zunk::Status::Ok();
}

zunk::Status SaveLevel()
{
    const int level = CurrentLevel();
    if (!zunk::IsLevelNumber(level))
        return zunk::Status::Ok();
    // The grid goes into whatever file is open now, even one other than it was loaded from:
    // that is how a level is copied from one ROM into another. Only after a failed load is it
    // held back, as it then holds another level than CurLevel.
    zunk::RomFile& file = zunk::ProcessRomFile();
    if (auto st = file.CheckOpen(); !st.ok())
        return st;
    if (!g_gridIsCurLevel)
        return zunk::Status::Failure("The level was not read from the ROM file, so it was not written back.");

    zunk::Level::Packed packed{};
    zunk::PackLevel(LevelTiles, packed);
    if (auto st = file.WriteLevel(level, packed); !st.ok())
        return st;
    std::copy(packed.begin(), packed.end(), LevelBytes.begin());
    return zunk::Status::Ok();
}
