/*
 * Converts between a level's cells and the base64 text of a Tiled layer. Base64Text takes the gids
 * from Gids, lays them out as bytes, compresses them and encodes the result; DecodeBase64 undoes
 * those steps in reverse order. It stops at raw gids, so flip bits and tileset ranges are still
 * unchecked in what it returns.
 */
#include "formats/tiled/TiledLayerData.h"

#include "formats/FormatError.h"
#include "formats/tiled/BoundedInflate.h"
#include "formats/tiled/BoundedZstd.h"
#include "formats/tiled/LayerCompressor.h"

namespace zunk {

std::vector<std::uint32_t> TiledLayerData::Gids(const Level::Cells& cells, std::uint32_t firstGid)
{
    std::vector<std::uint32_t> gids;
    gids.reserve(cells.size());
    for (const auto code : cells)
        gids.push_back(firstGid + static_cast<std::uint32_t>(code & 0x0F));
    return gids;
}

QByteArray TiledLayerData::Base64Text(const Level::Cells& cells, std::uint32_t firstGid, TiledLayerEncoding encoding)
{
    QByteArray raw;
    raw.reserve(kLayerBytes);
    for (const std::uint32_t gid : Gids(cells, firstGid))
        for (int shift = 0; shift < 32; shift += 8)
            raw.append(static_cast<char>((gid >> shift) & 0xFF));
    return LayerCompressor::Compress(raw, encoding).toBase64();
}

std::vector<std::uint32_t> TiledLayerData::DecodeBase64(QStringView text, TiledLayerEncoding encoding)
{
    // Tiled indents the text on its own line; blanks anywhere else are no base64 either way.
    QByteArray compact;
    compact.reserve(text.size());
    for (const QChar c : text) {
        if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r')
            continue;
        // Must come before the cast, which keeps only the low byte: U+0141 would turn into 'A', a
        // valid base64 letter.
        if (c.unicode() > 0x7F)
            throw FormatError(QString(), QStringLiteral("the layer data is not base64 ('%1')").arg(c));
        compact.append(static_cast<char>(c.unicode()));
    }
    // Without the abort flag Qt skips invalid characters and decodes the rest, so damaged text
    // would yield wrong tiles and no error.
    auto decoded = QByteArray::fromBase64Encoding(compact, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw FormatError(QString(), QStringLiteral("the layer data is not base64"));
    QByteArray raw;
    switch (encoding) {
    case TiledLayerEncoding::Zlib:
    case TiledLayerEncoding::Gzip: {
        const auto container =
            encoding == TiledLayerEncoding::Gzip ? BoundedInflate::Container::Gzip : BoundedInflate::Container::Zlib;
        try {
            raw = BoundedInflate::Inflate(*decoded, container, kLayerBytes);
        } catch (const FormatError& failure) {
            throw FormatError(
                QString(),
                QStringLiteral("the %1 layer data %2").arg(TiledCompressionName(encoding), failure.Message()));
        }
        break;
    }
    case TiledLayerEncoding::Zstd: {
        try {
            raw = BoundedZstd::Decompress(*decoded, kLayerBytes);
        } catch (const FormatError& failure) {
            throw FormatError(QString(), QStringLiteral("the zstd layer data %1").arg(failure.Message()));
        }
        break;
    }
    default:
        raw = *decoded;
        break;
    }
    // Applies to every encoding, and the loop below relies on it: its last read is byte 4 * 671 +
    // 3 = 2687 of 2688.
    if (raw.size() != kLayerBytes)
        throw FormatError(QString(),
                          QStringLiteral("the layer data is %1 bytes, %2 than the %3 of 28 x 24 tiles")
                              .arg(raw.size())
                              .arg(raw.size() < kLayerBytes ? QStringLiteral("less") : QStringLiteral("more"))
                              .arg(kLayerBytes));
    std::vector<std::uint32_t> gids;
    gids.assign(static_cast<std::size_t>(kCellCount), 0);
    // Read as unsigned, since a byte such as 0x80 in a signed char would widen to a negative
    // number and set the bits above it.
    const auto* bytes = reinterpret_cast<const unsigned char*>(raw.constData());
    for (std::size_t i = 0; i < gids.size(); ++i)
        gids[i] = std::uint32_t(bytes[4 * i]) | std::uint32_t(bytes[4 * i + 1]) << 8
                  | std::uint32_t(bytes[4 * i + 2]) << 16 | std::uint32_t(bytes[4 * i + 3]) << 24;
    return gids;
}

} // namespace zunk
