#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include "formats/tiled/TiledLayerEncoding.h"

namespace zunk {

// Compresses layer data as Tiled's base64 encodings store it: a zlib stream, a gzip member or
// a Zstandard frame, each at the library's default level. Other encodings return the bytes as
// they are.
class LayerCompressor {
public:
    static QByteArray Compress(QByteArrayView bytes, TiledLayerEncoding encoding);
};

} // namespace zunk
