#include "editor/ImageList.h"

#include <QtGlobal>

#include "input/CellGeometry.h"
#include "resources/TileImage.h"

ImageList::ImageList(const QStringList& paths)
{
    m_images.reserve(static_cast<std::size_t>(paths.size()));
    for (const QString& path : paths) {
        QImage image = zunk::LoadTileImage(path);
        if (image.isNull()) {
            qWarning("Tile image %s is missing from the program's resources", qPrintable(path));
            image = QImage(zunk::kCellSize, zunk::kCellSize, QImage::Format_RGB32);
            image.fill(Qt::black);
        }
        // One format for every tile surface, so cell copies are plain row copies.
        m_images.push_back(image.convertToFormat(QImage::Format_RGB32));
    }
}
