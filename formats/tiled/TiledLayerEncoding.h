#pragma once

#include <optional>

#include <QString>
#include <QStringList>

namespace zunk {

// How a Tiled map stores its layer data: CSV, base64 of little-endian 32-bit gids (raw or
// compressed), or the old form of one XML element per tile (TMX only).
enum class TiledLayerEncoding { Csv, Base64, Zlib, Gzip, Zstd, Xml };

// The names --encoding takes: csv, base64, zlib, gzip, zstd, xml.
QString TiledEncodingName(TiledLayerEncoding encoding);
std::optional<TiledLayerEncoding> TiledEncodingFromName(const QString& name);
QStringList TiledEncodingNames();

// The compression attribute of base64 data ("" for none); empty for CSV and XML too.
QString TiledCompressionName(TiledLayerEncoding encoding);
// From a base64 layer's compression attribute; nullopt for one Tiled does not write.
std::optional<TiledLayerEncoding> TiledEncodingFromCompression(const QString& compression);

} // namespace zunk
