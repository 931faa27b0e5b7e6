#pragma once

#include <QXmlStreamReader>

#include "formats/tiled/TiledTilesetInfo.h"

namespace zunk {

// Reads what the map reader needs from a TSX <tileset> element (in a .tsx file or inside a
// map): its name, tile count and ZUNK's marker property. Stops after the element's end tag.
class TsxReader {
public:
    // `xml` is at the element's start tag; its first gid is the caller's to set.
    static TiledTilesetInfo ReadElement(QXmlStreamReader& xml);
};

} // namespace zunk
