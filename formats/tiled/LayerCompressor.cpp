#include "formats/tiled/LayerCompressor.h"

#include <zlib.h>
#include <zstd.h>

namespace zunk {

namespace {

QByteArray Deflate(QByteArrayView bytes, int windowBits)
{
    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    // A gzip header names the system that wrote it, and zlib takes the one it was built for: Unix
    // (3) for every build, so that Windows and Linux write the same bytes.
    gz_header header{};
    header.os = 3;
    if (windowBits > 15 && deflateSetHeader(&stream, &header) != Z_OK) {
        deflateEnd(&stream);
        return {};
    }
    // deflateBound covers the gzip header and trailer only once deflateInit2 has seen windowBits.
    QByteArray out(static_cast<qsizetype>(deflateBound(&stream, static_cast<uLong>(bytes.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&stream, Z_FINISH);
    const auto written = static_cast<qsizetype>(stream.total_out);
    deflateEnd(&stream);
    if (rc != Z_STREAM_END)
        return {};
    out.truncate(written);
    return out;
}

} // namespace

QByteArray LayerCompressor::Compress(QByteArrayView bytes, TiledLayerEncoding encoding)
{
    switch (encoding) {
    case TiledLayerEncoding::Zlib:
        return Deflate(bytes, 15);
    case TiledLayerEncoding::Gzip:
        return Deflate(bytes, 15 + 16);
    case TiledLayerEncoding::Zstd: {
        QByteArray out(static_cast<qsizetype>(ZSTD_compressBound(static_cast<std::size_t>(bytes.size()))),
                       Qt::Uninitialized);
        const std::size_t written = ZSTD_compress(out.data(), static_cast<std::size_t>(out.size()), bytes.data(),
                                                  static_cast<std::size_t>(bytes.size()), ZSTD_CLEVEL_DEFAULT);
        if (ZSTD_isError(written))
            return {};
        out.truncate(static_cast<qsizetype>(written));
        return out;
    }
    default:
        return bytes.toByteArray();
    }
}

} // namespace zunk
