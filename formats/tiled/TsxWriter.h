#pragma once

#include <cstdint>

#include <QByteArray>
#include <QXmlStreamWriter>

#include "formats/tiled/ZunkTileset.h"

namespace zunk {

// Writes ZUNK's tileset as TSX: a file of its own, or the <tileset> element inside a map.
class TsxWriter {
public:
    // A whole .tsx file.
    static QByteArray File(const ZunkTileset& tileset);
    // The <tileset> element; firstGid 0 leaves the attribute out (an external file has none).
    static void WriteElement(QXmlStreamWriter& xml, const ZunkTileset& tileset, std::uint32_t firstGid);
};

} // namespace zunk
