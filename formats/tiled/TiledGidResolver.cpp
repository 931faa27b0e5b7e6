/*
 * Turns a map cell's gid into a tile code, or throws an error worded for the person who painted
 * the map. Every tileset has to be added before the first Resolve, because the owner of a gid
 * depends on all of them. Turned only supplies words for the errors and decides nothing.
 */
#include "formats/tiled/TiledGidResolver.h"

#include <QStringList>

#include "formats/FormatError.h"

#include "resources/TileLooks.h"

namespace zunk {

void TiledGidResolver::Add(const TiledTilesetInfo& tileset)
{
    m_tilesets.push_back(tileset);
}

QString TiledGidResolver::Turned(std::uint32_t gid)
{
    // Tiled draws a cell flipped across its diagonal first, then horizontally, then vertically:
    // its X flips the horizontal bit, Y the vertical one, and Z (a right turn) sets the diagonal
    // with the horizontal one.
    static const char* const kTurns[8] = {
        nullptr,
        "flipped across its diagonal (rotated 90\u00B0 clockwise and flipped horizontally: Tiled's Z, then X)",
        "flipped vertically (Tiled's Y)",
        "rotated 90\u00B0 counterclockwise (Tiled's Shift+Z)",
        "flipped horizontally (Tiled's X)",
        "rotated 90\u00B0 clockwise (Tiled's Z)",
        "rotated 180\u00B0 (flipped horizontally and vertically: Tiled's X and Y)",
        "flipped across its other diagonal (rotated 90\u00B0 clockwise and flipped vertically: Tiled's Z, then Y)",
    };
    // The three bits form an index into kTurns, so the table's order must match these weights. Gid
    // 0xA0000005 has the horizontal and diagonal bits: 4 + 1 = 5, a clockwise quarter turn.
    const unsigned turn = ((gid & kFlippedHorizontally) ? 4u : 0u) | ((gid & kFlippedVertically) ? 2u : 0u)
                          | ((gid & kFlippedDiagonally) ? 1u : 0u);
    QStringList words;
    if (kTurns[turn])
        words << QString::fromUtf8(kTurns[turn]);
    if (gid & kRotatedHexagonal)
        words << QStringLiteral("rotated 120\u00B0 (a hexagonal map's turn)");
    return words.join(QStringLiteral(" and "));
}

int TiledGidResolver::Resolve(std::uint32_t gid) const
{
    const auto refuse = [](const QString& why) { return FormatError(QString(), why); };
    // The flip bits are masked off first, so 0x80000000 counts as empty and not as a flipped tile.
    if ((gid & ~kFlipBits) == 0)
        throw refuse(QStringLiteral("the cell is empty; every cell of a level needs a tile"));
    if (gid & kFlipBits) {
        int plain = 0;
        try {
            // Goes one level deep, since the bits are cleared. When the plain tile is bad as well,
            // the message tells both faults.
            plain = Resolve(gid & ~kFlipBits);
        } catch (const FormatError& failure) {
            throw refuse(QStringLiteral("%1, and the tile is %2").arg(failure.Message(), Turned(gid)));
        }
        throw refuse(QStringLiteral("tile %1 is %2; a level's tiles are never turned: paint tile %1 there again as "
                                    "the tileset shows it")
                         .arg(plain)
                         .arg(Turned(gid)));
    }
    const TiledTilesetInfo* owner = nullptr;
    // The tilesets may come in any order. With first gids 1 and 17, gid 20 fits both, and the
    // larger, 17, wins and gives id 3.
    for (const auto& tileset : m_tilesets)
        if (tileset.firstGid <= gid && (!owner || tileset.firstGid > owner->firstGid))
            owner = &tileset;
    if (!owner)
        throw refuse(QStringLiteral("gid %1 belongs to no tileset of the map").arg(gid));
    // Cannot wrap below zero, as the owner's first gid is never above the gid.
    const std::uint32_t id = gid - owner->firstGid;
    if (!owner->zunk)
        throw refuse(QStringLiteral("gid %1 is tile %2 of tileset '%3', which is not ZUNK's tile code set")
                         .arg(gid)
                         .arg(id)
                         .arg(owner->name));
    if (id >= static_cast<std::uint32_t>(kTileCodeCount))
        throw refuse(QStringLiteral("gid %1 is tile id %2 of '%3'; tile codes go from 0 to 15")
                         .arg(gid)
                         .arg(id)
                         .arg(owner->name));
    return static_cast<int>(id);
}

} // namespace zunk
