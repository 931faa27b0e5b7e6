/*
 * Loads tile pictures in two layers: the plain loader may return a null image, which the cell
 * loader replaces with a black square.
 */
#include "resources/TileImage.h"

#include <QImageReader>

#include "level/CellSize.h"

namespace zunk {

QImage LoadTileImage(const QString& path)
{
    QImageReader reader(path, "xpm");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

QImage LoadTileCell(const QString& path, bool* missing)
{
    QImage image = LoadTileImage(path);
    // Noted before the fallback below, after which the image is no longer null.
    if (missing)
        *missing = image.isNull();
    if (image.isNull()) {
        image = QImage(kCellSize, kCellSize, QImage::Format_RGB32);
        image.fill(Qt::black);
    }
    return image.convertToFormat(QImage::Format_RGB32);
}

} // namespace zunk
