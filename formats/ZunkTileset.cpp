/*
 * Builds one strip image from the separate tile images and encodes it as PNG, with file names
 * derived from the look so that the two looks get different names.
 */
#include "formats/ZunkTileset.h"

#include <cstring>

#include <QBuffer>
#include <QImageWriter>

namespace zunk {

QString ZunkTileset::LookName() const
{
    return m_look == TileLook::Symbols ? QStringLiteral("symbols") : QStringLiteral("plain");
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

QImage ZunkTileset::Image() const
{
    QImage image(kTileSize * kTileCount, kTileSize, QImage::Format_RGB32);
    image.fill(Qt::black);
    for (int code = 0; code < kTileCount; ++code) {
        // Converting to RGB32 makes each pixel four bytes, as in the strip, so the copy below can
        // work in bytes: tile 3 starts at byte 3 * kTileSize * 4 of each row. An image that fails
        // to load has width 0 and is passed over.
        const QImage tile = QImage(QString::fromLatin1(TileImagePath(code, m_look))).convertToFormat(QImage::Format_RGB32);
        if (tile.width() < kTileSize || tile.height() < kTileSize)
            continue;  // the images are compiled in; a missing one shows as black
        // Rows copied as they are: no scaling or blending may touch a pixel.
        for (int y = 0; y < kTileSize; ++y)
            std::memcpy(image.scanLine(y) + code * kTileSize * 4, tile.constScanLine(y), kTileSize * 4);
    }
    return image;
}

QByteArray ZunkTileset::ImagePng() const
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.write(Image());
    return bytes;
}

} // namespace zunk
