#pragma once

#include "formats/LevelFormat.h"
#include "formats/TiledLayerEncoding.h"
#include "formats/ZunkTileset.h"

namespace zunk {

// What the TMX and TMJ formats share: the files of an export (the map, then the tileset file
// unless it is embedded, then the tileset's picture) and the --encoding choice. Each format
// says how its map and tileset are written and how a map is read.
class TiledFormat : public LevelFormat {
public:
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
    // Throws FormatError.
    virtual void ReadMap(const ImportSource& source, Level& level, QStringList& notes) const = 0;
};

} // namespace zunk
