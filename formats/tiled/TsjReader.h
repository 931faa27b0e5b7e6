#pragma once

#include <QJsonObject>

#include "formats/tiled/TiledTilesetInfo.h"

namespace zunk {

// Reads what the map reader needs from a tileset in Tiled's JSON (a .tsj file or an entry of a
// map's "tilesets"): its name, tile count and ZUNK's marker property.
class TsjReader {
public:
    static TiledTilesetInfo ReadObject(const QJsonObject& object);
};

} // namespace zunk
