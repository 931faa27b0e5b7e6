#pragma once

#include <QStringList>

#include "formats/Level.h"
#include "formats/LevelFormat.h"

namespace zunk {

// Reads a level from a TMJ map (Tiled's JSON) with the same rules as the TMX reader. A place is
// named by its line and column, found again in the text, and by its path in the file
// ("layers[0] 'level'") and, for a cell, its row and column.
class TmjReader {
public:
    static void Read(const ImportSource& source, Level& level, QStringList& notes);
};

} // namespace zunk
