#pragma once

#include <QByteArray>
#include <QPoint>
#include <QStringList>

#include "formats/picture/LevelPicture.h"
#include "level/CellSize.h"

namespace zunk {

// Tiled's world file of several exported maps, so Tiled opens the whole set in one view: the maps
// in the order given, 8 a row as render lays out its atlas, one cell of empty space between them.
class TiledWorld {
public:
    static constexpr char kFileName[] = "levels.world";
    static constexpr int kColumns = 8;
    static constexpr int kGap = kCellSize; // pixels between two maps
    static constexpr int kSlotWidth = LevelPicture::kWidth + kGap;
    static constexpr int kSlotHeight = LevelPicture::kHeight + kGap;

    // The top-left corner, in pixels, of the index-th map.
    static QPoint Place(int index);
    // The world file (JSON) of the maps named, each relative to the world file's folder.
    static QByteArray Write(const QStringList& mapFileNames);
};

} // namespace zunk
