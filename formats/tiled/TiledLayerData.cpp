/*
 * Converts a level's cells to base64 layer text and such text back to gids. Writing goes from
 * codes to gids, to bytes, to compressed bytes, to text; decoding runs backwards but stops at
 * gids, because turning those into codes takes the map's tilesets. Every failure is reported
 * before `gids` is touched.
 */
#include "formats/tiled/TiledLayerData.h"

#include "formats/tiled/BoundedInflate.h"
#include "formats/tiled/BoundedZstd.h"
#include "formats/tiled/LayerCompressor.h"

namespace zunk {

// Only the low four bits of a cell count. With first gid 1, code 5 gives 6 and code 0 gives 1, not
// the 0 that marks an empty cell.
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
    // Lowest byte first, whatever the machine's own order: gid 6 becomes 06 00 00 00.
    for (const std::uint32_t gid : Gids(cells, firstGid))
        for (int shift = 0; shift < 32; shift += 8)
            raw.append(static_cast<char>((gid >> shift) & 0xFF));
    return LayerCompressor::Compress(raw, encoding).toBase64();
}

bool TiledLayerData::DecodeBase64(QStringView text, TiledLayerEncoding encoding, std::vector<std::uint32_t>& gids,
                                  QString& reason)
{
    // Tiled indents the text on its own line; blanks anywhere else are no base64 either way.
    QByteArray compact;
    compact.reserve(text.size());
    for (const QChar c : text) {
        if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r')
            continue;
        // Checked before the cast to char, which would cut U+0141 down to 0x41, a valid 'A'.
        if (c.unicode() > 0x7F) {
            reason = QStringLiteral("the layer data is not base64 ('%1')").arg(c);
            return false;
        }
        compact.append(static_cast<char>(c.unicode()));
    }
    // Without the abort option Qt skips characters that are not base64, and damaged text would
    // decode to shifted bytes.
    auto decoded = QByteArray::fromBase64Encoding(compact, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        reason = QStringLiteral("the layer data is not base64");
        return false;
    }
    QByteArray raw;
    switch (encoding) {
    case TiledLayerEncoding::Zlib:
    case TiledLayerEncoding::Gzip: {
        const auto container =
            encoding == TiledLayerEncoding::Gzip ? BoundedInflate::Container::Gzip : BoundedInflate::Container::Zlib;
        QString why;
        if (!BoundedInflate::Inflate(*decoded, container, kLayerBytes, raw, why)) {
            reason = QStringLiteral("the %1 layer data %2").arg(TiledCompressionName(encoding), why);
            return false;
        }
        break;
    }
    case TiledLayerEncoding::Zstd: {
        QString why;
        if (!BoundedZstd::Decompress(*decoded, kLayerBytes, raw, why)) {
            reason = QStringLiteral("the zstd layer data %1").arg(why);
            return false;
        }
        break;
    }
    // Plain base64 has nothing to inflate, so the decoded bytes are the layer.
    default:
        raw = *decoded;
        break;
    }
    // Plain data has met no size limit so far, and compressed data may come out short. The loop
    // below relies on this check: cell 671 reads bytes 2684 to 2687.
    if (raw.size() != kLayerBytes) {
        reason = QStringLiteral("the layer data is %1 bytes, %2 than the %3 of 28 x 24 tiles")
                     .arg(raw.size())
                     .arg(raw.size() < kLayerBytes ? QStringLiteral("less") : QStringLiteral("more"))
                     .arg(kLayerBytes);
        return false;
    }
    gids.assign(static_cast<std::size_t>(kCellCount), 0);
    const auto* bytes = reinterpret_cast<const unsigned char*>(raw.constData());
    // Each byte is widened before its shift; as a promoted int, a top byte of 0x80 or more would
    // not fit after moving 24 bits.
    for (std::size_t i = 0; i < gids.size(); ++i)
        gids[i] = std::uint32_t(bytes[4 * i]) | std::uint32_t(bytes[4 * i + 1]) << 8
                  | std::uint32_t(bytes[4 * i + 2]) << 16 | std::uint32_t(bytes[4 * i + 3]) << 24;
    return true;
}

} // namespace zunk
