#pragma once

#include <QStringList>

#include "formats/FormatError.h"
#include "formats/LevelOrigin.h"
#include "formats/tiled/TiledMap.h"
#include "level/Level.h"

namespace zunk {

// What makes a Tiled map a level, whichever format it came in: finite, the level's size, one
// tile layer (the only one or the one named "level") of the level's size, drawn where its cells
// are and seen, no tiles on any other layer, and every cell a tile of ZUNK's tileset. A rule of
// the map's shape is thrown as a FormatError at its place when first broken; the faults of
// cells and layers are thrown together, the first with the others after it.
class TiledLevelRules {
public:
    // The map's own frame: finite and the level's size. A reader asks as soon as it has read
    // the map's attributes, so a map that cannot be a level is refused before its content.
    static void CheckFrame(const TiledMap& map);

    // The rest, once the whole map has been read: fills `level` from the level layer; the
    // layers a level ignores (object, image and empty tile layers) are told in `notes`.
    static void Judge(const TiledMap& map, Level& level, QStringList& notes);

    // What the map's properties say it was made from, when they say it (asked after Judge, whose
    // level layer gives a base's cells their places); a level-crc32 that is
    // no CRC32, a level-base that is no level or does not match the level-crc32 is thrown at its
    // place, as a guard that cannot be read.
    static std::optional<LevelOrigin> Origin(const TiledMap& map);

    // The message at `place` of `map`.
    static FormatError At(const TiledMap& map, const TiledPlace& place, const QString& message);
};

} // namespace zunk
