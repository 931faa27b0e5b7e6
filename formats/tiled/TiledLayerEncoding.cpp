/*
 * Translates layer encodings to and from text, in two vocabularies. One table serves the names a
 * user types, in both directions and as a list, while the compression attribute has its own pair
 * of functions, since it tells apart only the base64 kinds.
 */
#include "formats/tiled/TiledLayerEncoding.h"

#include <array>
#include <utility>

namespace zunk {

namespace {

// Rows are listed to the user in this order. A new encoding needs a row here, or its name comes
// out empty and cannot be chosen.
constexpr std::array<std::pair<TiledLayerEncoding, const char*>, 6> kNames = {{
    {TiledLayerEncoding::Csv, "csv"},
    {TiledLayerEncoding::Base64, "base64"},
    {TiledLayerEncoding::Zlib, "zlib"},
    {TiledLayerEncoding::Gzip, "gzip"},
    {TiledLayerEncoding::Zstd, "zstd"},
    {TiledLayerEncoding::Xml, "xml"},
}};

} // namespace

QString TiledEncodingName(TiledLayerEncoding encoding)
{
    for (const auto& [value, name] : kNames)
        if (value == encoding)
            return QString::fromLatin1(name);
    return {};
}

// Case is ignored, so "GZIP" finds Gzip; text that matches no row gives nullopt.
std::optional<TiledLayerEncoding> TiledEncodingFromName(const QString& name)
{
    for (const auto& [value, text] : kNames)
        if (name.compare(QLatin1String(text), Qt::CaseInsensitive) == 0)
            return value;
    return std::nullopt;
}

QStringList TiledEncodingNames()
{
    QStringList names;
    for (const auto& entry : kNames)
        names << QString::fromLatin1(entry.second);
    return names;
}

QString TiledCompressionName(TiledLayerEncoding encoding)
{
    switch (encoding) {
    case TiledLayerEncoding::Zlib:
        return QStringLiteral("zlib");
    case TiledLayerEncoding::Gzip:
        return QStringLiteral("gzip");
    case TiledLayerEncoding::Zstd:
        return QStringLiteral("zstd");
    default:
        return {};
    }
}

// Matched exactly, unlike the names above: "Zlib" gives nullopt. No compression means plain
// base64.
std::optional<TiledLayerEncoding> TiledEncodingFromCompression(const QString& compression)
{
    if (compression.isEmpty())
        return TiledLayerEncoding::Base64;
    if (compression == QLatin1String("zlib"))
        return TiledLayerEncoding::Zlib;
    if (compression == QLatin1String("gzip"))
        return TiledLayerEncoding::Gzip;
    if (compression == QLatin1String("zstd"))
        return TiledLayerEncoding::Zstd;
    return std::nullopt;
}

} // namespace zunk
