#pragma once

#include <vector>

#include <QString>
#include <QVariant>

#include "formats/Level.h"
#include "formats/LevelFormat.h"

namespace zunk {

// The custom properties an exported map carries, the same in TMX and TMJ: the level's number
// the source ROM's CRC32 and the level's own, so a map found later still says where it came from
// and an import can tell whether the level changed since.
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
