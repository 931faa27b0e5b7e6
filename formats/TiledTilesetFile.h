#pragma once

#include <QString>

#include "formats/TiledTilesetInfo.h"

namespace zunk {

// An external tileset a map refers to: found relative to the map's folder, TSX or JSON by its
// content, refused above a size limit before it is read. Failures are thrown as FormatError
// naming the tileset's own file and place.
class TiledTilesetFile {
public:
    static constexpr qint64 kMaxSize = 1 << 20;

    // `mapPath` is where the map is, `shownMap` how messages name it, `source` the reference.
    static TiledTilesetInfo Load(const QString& mapPath, const QString& shownMap, const QString& source);
};

} // namespace zunk
