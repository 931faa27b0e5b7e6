/*
 * Passes the writing of a map on to TmxWriter and that of a separate tileset file to TsxWriter,
 * adding nothing of its own.
 */
#include "formats/tiled/TmxFormat.h"

#include "formats/tiled/TmxWriter.h"
#include "formats/tiled/TsxWriter.h"

namespace zunk {

QByteArray TmxFormat::Map(const Level& level, const ExportOptions& options, const ZunkTileset& tileset,
                          TiledLayerEncoding encoding) const
{
    return TmxWriter::Write(level, options, tileset, encoding);
}

QByteArray TmxFormat::TilesetFile(const ZunkTileset& tileset) const
{
    return TsxWriter::File(tileset);
}

} // namespace zunk
