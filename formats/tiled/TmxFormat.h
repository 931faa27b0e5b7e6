#pragma once

#include "formats/tiled/TiledFormat.h"
#include "formats/tiled/TmxReader.h"
#include "formats/tiled/TmxWriter.h"
#include "formats/tiled/TsxWriter.h"

namespace zunk {

// Levels as Tiled's TMX maps, with the tileset in a .tsx file beside them or embedded.
class TmxFormat : public TiledFormat {
public:
    TmxFormat()
        : TiledFormat({.name = QStringLiteral("tmx"),
                       .summary = QStringLiteral("a Tiled map (XML), with its tileset and picture"),
                       .example = QStringLiteral("zunk-cli export game.nes all -f tmx --look codes -o maps --project"),
                       .tilesetExtension = QStringLiteral("tsx"),
                       .perTileXml = true,
                       .readMap = &TmxReader::Read,
                       .writeMap = &TmxWriter::Write,
                       .writeTileset = &TsxWriter::File})
    {}
};

} // namespace zunk
