#pragma once

#include <QByteArray>

#include "formats/LevelFormat.h"
#include "formats/tiled/TiledLayerEncoding.h"
#include "formats/tiled/ZunkTileset.h"
#include "level/Level.h"

namespace zunk {

// Writes a level as a TMJ map (Tiled's JSON), with the same content as the TMX map: CSV data is
// an array of gids, the base64 encodings a string; the old per-tile XML form has no JSON form.
class TmjWriter {
public:
    static QByteArray Write(const Level& level, const ExportOptions& options, const ZunkTileset& tileset,
                            TiledLayerEncoding encoding, bool embedTileset);
};

} // namespace zunk
