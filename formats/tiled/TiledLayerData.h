#pragma once

#include <cstdint>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringView>

#include "formats/tiled/TiledLayerEncoding.h"
#include "level/Level.h"

namespace zunk {

// A level's tile layer as Tiled stores it in base64: 672 little-endian 32-bit gids, row-major.
class TiledLayerData {
public:
    // 28 x 24 gids of 4 bytes: the only size a level's layer may decode to.
    static constexpr qsizetype kLayerBytes = qsizetype(kCellCount) * 4;

    // The gid of each cell: its code plus the tileset's first gid.
    static std::vector<std::uint32_t> Gids(const Level::Cells& cells, std::uint32_t firstGid);

    // Base64 text of the gids, compressed as the encoding says (Base64, Zlib, Gzip or Zstd).
    static QByteArray Base64Text(const Level::Cells& cells, std::uint32_t firstGid, TiledLayerEncoding encoding);

    // Decodes base64 text (blanks and line breaks allowed) and its compression into exactly 672
    // gids. Throws FormatError, without a place, for bad base64, damaged compressed data, or any
    // size but 2688 bytes; inflating never goes past that size.
    static std::vector<std::uint32_t> DecodeBase64(QStringView text, TiledLayerEncoding encoding);
};

} // namespace zunk
