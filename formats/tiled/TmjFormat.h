#pragma once

#include "formats/tiled/TiledFormat.h"
#include "formats/tiled/TmjReader.h"

namespace zunk {

// Levels as Tiled's JSON maps (.tmj), with the tileset in a .tsj file beside them or embedded.
class TmjFormat : public TiledFormat {
public:
    TmjFormat() : TiledFormat(&TmjReader::Read) {}

    QString Name() const override { return QStringLiteral("tmj"); }
    QString Extension() const override { return QStringLiteral("tmj"); }
    QString Summary() const override { return QStringLiteral("a Tiled map (JSON), with its tileset and picture"); }

protected:
    QString TilesetExtension() const override { return QStringLiteral("tsj"); }
    // JSON has no per-tile XML form.
    bool CanEncode(TiledLayerEncoding encoding) const override { return encoding != TiledLayerEncoding::Xml; }
    QByteArray Map(const Level& level, const ExportOptions& options, const ZunkTileset& tileset,
                   TiledLayerEncoding encoding) const override;
    QByteArray TilesetFile(const ZunkTileset& tileset) const override;
};

} // namespace zunk
