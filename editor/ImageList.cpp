#include "editor/ImageList.h"

#include <QtGlobal>

ImageList::ImageList(const QStringList& paths)
{
    m_images.reserve(static_cast<std::size_t>(paths.size()));
    for (const QString& path : paths) {
        QImage image(path);
        if (image.isNull()) {
            qWarning("Tile image %s is missing from the program's resources", qPrintable(path));
            image = QImage(16, 16, QImage::Format_RGB32);
            image.fill(Qt::black);
        }
        // One format for every tile surface, so cell copies are plain row copies.
        m_images.push_back(image.convertToFormat(QImage::Format_RGB32));
    }
}
