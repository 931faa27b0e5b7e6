#pragma once

#include <array>

#include "formats/LevelFormat.h"
#include "formats/tiled/TiledLayerEncoding.h"
#include "formats/tiled/TiledMap.h"
#include "formats/tiled/ZunkTileset.h"

namespace zunk {

// What the TMX and TMJ formats share: the files of an export (the map, then the tileset file
// unless it is embedded, then the tileset's picture) and the --encoding choice. Each format
// says how its map and tileset are written and gives the reader of its maps; TiledLevelRules
// judges what either reads.
class TiledFormat : public LevelFormat {
public:
    // Reads a map, throwing FormatError for what cannot be read.
    using MapReader = TiledMap (*)(const ImportSource& source);

    explicit TiledFormat(MapReader readMap) : m_readMap(readMap) {}

    bool CanWrite() const override { return true; }
    bool CanRead() const override { return true; }
    bool HasTileset() const override { return true; }
    bool HasLook() const override { return true; }

    bool Write(const Level& level, const ExportOptions& options, std::vector<OutputFile>& files,
               FormatError& error) const override;
    bool Read(const ImportSource& source, Level& level, FormatError& error, QStringList& notes) const override;

protected:
    // Extension of the tileset file: "tsx" or "tsj".
    virtual QString TilesetExtension() const = 0;
    virtual bool CanEncode(TiledLayerEncoding encoding) const = 0;
    virtual QByteArray Map(const Level& level, const ExportOptions& options, const ZunkTileset& tileset,
                           TiledLayerEncoding encoding) const = 0;
    virtual QByteArray TilesetFile(const ZunkTileset& tileset) const = 0;

private:
    MapReader m_readMap;
    // The tileset file of each look, made on first use (one thread only).
    mutable std::array<QByteArray, 3> m_tilesetFiles;
};

} // namespace zunk
