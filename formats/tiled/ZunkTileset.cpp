#include "formats/tiled/ZunkTileset.h"

#include <array>
#include <cstring>

#include "formats/picture/LevelPicture.h"
#include "formats/picture/PngFormat.h"

namespace zunk {

QString ZunkTileset::LookName() const
{
    switch (m_look) {
    case TileLook::Symbols:
        return QStringLiteral("symbols");
    case TileLook::Codes:
        return QStringLiteral("codes");
    case TileLook::Plain:
        break;
    }
    return QStringLiteral("plain");
}

QString ZunkTileset::Name() const
{
    return QStringLiteral("zunk-") + LookName();
}

QString ZunkTileset::ImageFileName() const
{
    return Name() + QStringLiteral(".png");
}

QString ZunkTileset::FileName(const QString& extension) const
{
    return Name() + QLatin1Char('.') + extension;
}

Pixels ZunkTileset::Image() const
{
    Pixels image(kCellSize * kTileCount, kCellSize);
    // The pictures the level's PNG export and the editor draw, row for row: no scaling or
    // blending may touch a pixel, or Tiled's rendering would differ from ours.
    for (int code = 0; code < kTileCount; ++code) {
        const Pixels& tile = LevelPicture::TileImage(code, m_look);
        for (int y = 0; y < kCellSize; ++y)
            std::memcpy(image.Row(y) + code * kCellSize, tile.Row(y), kCellSize * sizeof(Rgb));
    }
    return image;
}

QByteArray ZunkTileset::ImagePng() const
{
    // Every map of an export shares the picture: it is encoded once per look (one thread only).
    static std::array<QByteArray, 3> encoded;
    QByteArray& cached = encoded[static_cast<std::size_t>(m_look)];
    if (cached.isEmpty()) {
        try {
            cached = PngFormat::Encode(Image());
        } catch (const FormatError& failure) {
            throw FormatError(ImageFileName(),
                              QStringLiteral("the tileset picture could not be encoded: ") + failure.Message());
        }
    }
    return cached;
}

} // namespace zunk
