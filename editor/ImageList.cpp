/*
 * Fills the list once, at construction; a path whose resource is missing is logged and still takes
 * its slot.
 */
#include "editor/ImageList.h"

#include <QtGlobal>

#include "resources/TileImage.h"

ImageList::ImageList(const QStringList& paths)
{
    m_images.reserve(static_cast<std::size_t>(paths.size()));
    for (const QString& path : paths) {
        bool missing = false;
        m_images.push_back(zunk::LoadTileCell(path, &missing));
        if (missing)
            qWarning("Tile image %s is missing from the program's resources", qPrintable(path));
    }
}
