#pragma once

#include "formats/tiled/TiledFormat.h"
#include "formats/tiled/TmjReader.h"
#include "formats/tiled/TmjWriter.h"
#include "formats/tiled/TsjWriter.h"

namespace zunk {

// Levels as Tiled's JSON maps (.tmj), with the tileset in a .tsj file beside them or embedded.
// JSON has no per-tile XML form of the layer data.
class TmjFormat : public TiledFormat {
public:
    TmjFormat()
        : TiledFormat({.name = QStringLiteral("tmj"),
                       .summary = QStringLiteral("a Tiled map (JSON), with its tileset and picture"),
                       .example = {},
                       .tilesetExtension = QStringLiteral("tsj"),
                       .perTileXml = false,
                       .readMap = &TmjReader::Read,
                       .writeMap = &TmjWriter::Write,
                       .writeTileset = &TsjWriter::File})
    {}
};

} // namespace zunk
