#pragma once

#include "formats/tiled/TiledFormat.h"
#include "formats/tiled/TmxReader.h"

namespace zunk {

// Levels as Tiled's TMX maps, with the tileset in a .tsx file beside them or embedded.
class TmxFormat : public TiledFormat {
public:
    TmxFormat() : TiledFormat(&TmxReader::Read) {}

    QString Name() const override { return QStringLiteral("tmx"); }
    QString Extension() const override { return QStringLiteral("tmx"); }
    QString Summary() const override { return QStringLiteral("a Tiled map (XML), with its tileset and picture"); }

protected:
    QString TilesetExtension() const override { return QStringLiteral("tsx"); }
    bool CanEncode(TiledLayerEncoding) const override { return true; }
    QByteArray Map(const Level& level, const ExportOptions& options, const ZunkTileset& tileset,
                   TiledLayerEncoding encoding) const override;
    QByteArray TilesetFile(const ZunkTileset& tileset) const override;
};

} // namespace zunk
