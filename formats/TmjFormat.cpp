/*
 * Forwards the map to TmjWriter and the tileset file to TsjWriter; neither the arguments nor the
 * bytes that come back are changed here.
 */
#include "formats/TmjFormat.h"

#include "formats/TmjWriter.h"
#include "formats/TsjWriter.h"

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
