#pragma once

#include <QStringList>

#include "formats/Level.h"
#include "formats/LevelFormat.h"

namespace zunk {

// Reads a level from a TMX map as Tiled or ZUNK writes it: CSV, base64 (raw, zlib, gzip, zstd)
// or per-tile XML data; tilesets embedded or in files beside the map; gids through firstgid.
// The level layer is the only tile layer or the one named "level"; object, image and other
// tile layers are ignored and said so in `notes`. Anything a level cannot be is thrown as a
// FormatError naming the place (row and column for a cell).
class TmxReader {
public:
    static void Read(const ImportSource& source, Level& level, QStringList& notes);
};

} // namespace zunk
