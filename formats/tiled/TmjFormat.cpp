/*
 * Forwards both calls unchanged: a level goes to TmjWriter as a map, the tileset to TsjWriter as a
 * file of its own.
 */
#include "formats/tiled/TmjFormat.h"

#include "formats/tiled/TmjWriter.h"
#include "formats/tiled/TsjWriter.h"

namespace zunk {

QByteArray TmjFormat::Map(const Level& level, const ExportOptions& options, const ZunkTileset& tileset,
                          TiledLayerEncoding encoding) const
{
    return TmjWriter::Write(level, options, tileset, encoding);
}

QByteArray TmjFormat::TilesetFile(const ZunkTileset& tileset) const
{
    return TsjWriter::File(tileset);
}

} // namespace zunk
