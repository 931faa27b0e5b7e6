#pragma once

#include <QStringList>

#include "formats/Level.h"
#include "formats/LevelFormat.h"

namespace zunk {

// Reads a level from a TMJ map (Tiled's JSON) with the same rules as the TMX reader. JSON
// carries no line numbers once parsed, so a place after parsing is named by its path in the
// file ("layers[0] 'level'") and, for a cell, its row and column.
class TmjReader {
public:
    static void Read(const ImportSource& source, Level& level, QStringList& notes);
};

} // namespace zunk
