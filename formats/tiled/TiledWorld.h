#pragma once

#include <utility>
#include <vector>

#include <QByteArray>
#include <QPoint>
#include <QString>

#include "formats/picture/LevelPicture.h"
#include "level/CellSize.h"

namespace zunk {

// Tiled's world file of exported maps, so Tiled opens the whole set in one view. Each level has
// its own place, 8 a row in level order as render lays out its atlas, one cell of empty space
// between them: level n is always at the same place, so maps exported at different times, in any
// order, join one world laid out as if they had been exported at once.
class TiledWorld {
public:
    static constexpr char kFileName[] = "levels.world";
    static constexpr int kColumns = 8;
    static constexpr int kGap = kCellSize; // pixels between two maps
    static constexpr int kSlotWidth = LevelPicture::kWidth + kGap;
    static constexpr int kSlotHeight = LevelPicture::kHeight + kGap;
    // A world file larger than this is no world an export wrote or Tiled saved from one.
    static constexpr qint64 kMaxSize = 4 << 20;

    // A map of the world: its level and its file, relative to the world file's folder.
    using Map = std::pair<int, QString>;

    // The top-left corner, in pixels, of level `number`'s place.
    static QPoint Place(int number);
    // The world file (JSON) of the maps.
    static QByteArray Write(const std::vector<Map>& maps);
    // The world file `existing` with the maps added: a map it names already keeps its place (Tiled
    // lets a designer move maps), a new one goes to its level's place, or, where a map of the world
    // lies there already, to the first free place after the 112 levels'. Every other part of the
    // file is kept. Throws FormatError, without a place, saying why when `existing` is no world file.
    static QByteArray Merge(const QByteArray& existing, const std::vector<Map>& maps);
};

} // namespace zunk
