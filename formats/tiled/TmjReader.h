#pragma once

#include "formats/LevelFormat.h"
#include "formats/tiled/TiledMap.h"

namespace zunk {

// Reads a TMJ map (Tiled's JSON) into a TiledMap for TiledLevelRules, as the TMX reader does. A
// place is named by its line and column, found again in the text, and by its path in the file
// ("layers[0] 'level'") and, for a cell, its row and column.
class TmjReader {
public:
    static TiledMap Read(const ImportSource& source);
};

} // namespace zunk
