#pragma once

#include <vector>

#include <QString>
#include <QVariant>

#include "formats/LevelFormat.h"
#include "level/Level.h"

namespace zunk {

// The custom properties an exported map carries, the same in TMX and TMJ: the level's number
// the source ROM's CRC32 and the level's own, so a map found later still says where it came from,
// and the level's cells as exported (level-base, a hexadecimal digit per cell, row-major), which
// an import merges the map's edits with the ROM against. A map property because Tiled keeps its
// custom properties as they are when it saves, in both formats, and shows them only in the
// Properties view, where nobody paints: a hidden layer would be painted, moved or dropped.
class TiledMapProperties {
public:
    struct Property {
        QString name;
        QString type; // Tiled's property type: "int" or "string"
        QVariant value;
    };

    static std::vector<Property> Of(const Level& level, const ExportOptions& options);
};

} // namespace zunk
