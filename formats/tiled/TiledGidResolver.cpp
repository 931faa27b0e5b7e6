/*
 * Turns a gid into a tile code by finding the tileset that owns it and subtracting that tileset's
 * first gid. The tilesets have to be added before cells are resolved. A refusal leaves `code`
 * untouched and puts the cause in `reason`.
 */
#include "formats/tiled/TiledGidResolver.h"

#include "resources/TileLooks.h"

namespace zunk {

void TiledGidResolver::Add(const TiledTilesetInfo& tileset)
{
    m_tilesets.push_back(tileset);
}

bool TiledGidResolver::Resolve(std::uint32_t gid, int& code, QString& reason) const
{
    if (gid == 0) {
        reason = QStringLiteral("the cell is empty; every cell of a level needs a tile");
        return false;
    }
    // Tested before the search: a flip bit makes the number huge, and it would fall to the tileset
    // with the largest first gid.
    if (gid & kFlipBits) {
        reason = QStringLiteral("the tile is flipped or rotated (gid %1); level cells cannot be").arg(gid);
        return false;
    }
    const TiledTilesetInfo* owner = nullptr;
    // With first gids 1 and 17, gid 20 fits both and goes to 17, as id 3. Of equal first gids, the
    // one added first stays.
    for (const auto& tileset : m_tilesets)
        if (tileset.firstGid <= gid && (!owner || tileset.firstGid > owner->firstGid))
            owner = &tileset;
    if (!owner) {
        reason = QStringLiteral("gid %1 belongs to no tileset of the map").arg(gid);
        return false;
    }
    const std::uint32_t id = gid - owner->firstGid;
    if (!owner->zunk) {
        reason = QStringLiteral("gid %1 is tile %2 of tileset '%3', which is not ZUNK's tile code set")
                     .arg(gid)
                     .arg(id)
                     .arg(owner->name);
        return false;
    }
    if (id >= static_cast<std::uint32_t>(kTileCodeCount)) {
        reason = QStringLiteral("gid %1 is tile id %2 of '%3'; tile codes go from 0 to 15")
                     .arg(gid)
                     .arg(id)
                     .arg(owner->name);
        return false;
    }
    code = static_cast<int>(id);
    return true;
}

} // namespace zunk
