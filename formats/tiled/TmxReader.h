#pragma once

#include "formats/LevelFormat.h"
#include "formats/tiled/TiledMap.h"

namespace zunk {

// Reads a TMX map as Tiled or ZUNK writes it (CSV, base64 (raw, zlib, gzip, zstd) or per-tile
// XML data; tilesets embedded or in files beside the map) into a TiledMap for TiledLevelRules.
// What cannot be read is thrown as a FormatError naming the place, and so is a map whose frame
// cannot be a level's, before its content is read.
class TmxReader {
public:
    static TiledMap Read(const ImportSource& source);
};

} // namespace zunk
