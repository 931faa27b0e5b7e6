#pragma once

#include <cstdint>

#include <QByteArray>
#include <QJsonObject>

#include "formats/tiled/ZunkTileset.h"

namespace zunk {

// Writes ZUNK's tileset as Tiled's JSON: a .tsj file of its own, or the object inside a map.
class TsjWriter {
public:
    static QByteArray File(const ZunkTileset& tileset);
    // firstGid 0 leaves "firstgid" out and marks the object as a tileset file of its own.
    static QJsonObject Object(const ZunkTileset& tileset, std::uint32_t firstGid);
};

} // namespace zunk
