#include "level/mdl_func.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "level/LevelPacking.h"
#include "level/RomFile.h"
#include "level/mdl_Const.h"

namespace {

const std::int16_t* g_curLevel = nullptr;
// The file the grid was last loaded from; none before the first load.
std::optional<zunk::FileIdentity> g_loadedFrom;
// False after a failed load: the grid then holds another level than CurLevel.
bool g_gridIsCurLevel = true;

int CurrentLevel()
{
    return g_curLevel ? *g_curLevel : 0;
}

bool IsLevelNumber(int level)
{
    return level >= 1 && level <= zunk::kLevelCount;
}

// Whether a save of the grid as level `level` may write into the open ROM file: nullopt when it
// may; otherwise the save's outcome without writing. A save writes nothing and says nothing
// while `level` names no level or nothing has been loaded yet. It is refused, with its reason,
// when no file is open, after a failed load (the grid is then another level than `level`), and
// when the grid was loaded from another file than the one open now, a copy or a file that has
// since taken the old one's name included: only the very file it came from (device and inode,
// the file ID on Windows), under any of its names, takes it. The open file's own state (read
// only, deleted, moved or replaced, too short) is checked by WriteRomBlock as it writes.
std::optional<zunk::Status> SaveWithoutWriting(int level)
{
    if (!IsLevelNumber(level))
        return zunk::Status::Ok();
    const std::optional<zunk::FileIdentity> open = zunk::RomFileIdentity();
    if (!open)
        return zunk::Status::Failure("No ROM file is open.");
    if (!g_gridIsCurLevel)
        return zunk::Status::Failure("The level was not read from the ROM file, so it was not written back.");
    if (!g_loadedFrom)
        return zunk::Status::Ok();
    if (*g_loadedFrom != *open)
        return zunk::Status::Refusal("Level " + std::to_string(level)
                                     + " was loaded from another ROM file, so it was not written into this one. "
                                       "Load a level of this file first.");
    return std::nullopt;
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
        g_gridIsCurLevel = false;
        return st;
    }

    zunk::UnpackLevel(packed, LevelTiles);
    std::copy(packed.begin(), packed.end(), LevelBytes.begin());
    g_loadedFrom = zunk::RomFileIdentity();
    g_gridIsCurLevel = true;
    return zunk::Status::Ok();
}

zunk::Status SaveLevel()
{
    const int level = CurrentLevel();
    if (auto outcome = SaveWithoutWriting(level))
        return *outcome;

    std::array<std::uint8_t, zunk::kPackedLevelSize> packed{};
    zunk::PackLevel(LevelTiles, packed);

    if (auto st = zunk::WriteRomBlock(static_cast<std::uint64_t>(LevelOffsets[level]), packed); !st.ok())
        return st;
    std::copy(packed.begin(), packed.end(), LevelBytes.begin());
    return zunk::Status::Ok();
}
