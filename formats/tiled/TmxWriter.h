#pragma once

#include <QByteArray>

#include "formats/LevelFormat.h"
#include "formats/tiled/TiledLayerEncoding.h"
#include "formats/tiled/ZunkTileset.h"
#include "level/Level.h"

namespace zunk {

// Writes a level as a TMX map: orthogonal, finite, 28 x 24 tiles of 16 x 16, one tile layer
// named "level", map properties naming the level and the ROM's CRC32, and ZUNK's tileset at
// first gid 1, external (beside the map) or embedded.
class TmxWriter {
public:
    static QByteArray Write(const Level& level, const ExportOptions& options, const ZunkTileset& tileset,
                            TiledLayerEncoding encoding, bool embedTileset);
};

} // namespace zunk
