/*
 * Loads a tile picture, putting a black cell in place of an unusable one.
 */
#include "resources/TilePixels.h"

#include <QFile>

#include "level/CellSize.h"
#include "resources/XpmReader.h"

namespace zunk {

Pixels LoadTilePixels(const char* path, bool* missing)
{
    QFile file(QString::fromLatin1(path));
    Pixels pixels;
    if (file.open(QIODevice::ReadOnly))
        pixels = ReadXpm(file.readAll());
    // An unopened file or a refused XPM leaves 0 x 0, so this size test catches both.
    const bool absent = pixels.Width() != kCellSize || pixels.Height() != kCellSize;
    if (missing)
        *missing = absent;
    return absent ? Pixels(kCellSize, kCellSize, 0xFF000000u) : pixels;
}

} // namespace zunk
