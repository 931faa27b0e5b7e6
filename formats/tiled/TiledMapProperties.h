#pragma once

#include <vector>

#include <QString>
#include <QVariant>

#include "formats/Level.h"
#include "formats/LevelFormat.h"

namespace zunk {

// The custom properties an exported map carries, the same in TMX and TMJ: the level's number
// and the source ROM's CRC32, so a map found later still says where it came from.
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
