#include "resources/TileImage.h"

#include <QImageReader>

namespace zunk {

QImage LoadTileImage(const QString& path)
{
    QImageReader reader(path, "xpm");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

} // namespace zunk
