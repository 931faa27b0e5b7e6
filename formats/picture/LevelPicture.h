#pragma once

#include <QImage>

#include "formats/Level.h"
#include "level/CellSize.h"
#include "resources/TileLooks.h"

namespace zunk {

// A level drawn as the editor's view shows it: 448 x 384 pixels, each cell the 16 x 16 picture
// its code gets in the look, copied pixel for pixel (RGB32, as the view's back buffer).
class LevelPicture {
public:
    static constexpr int kWidth = kColumns * kCellSize; // 448
    static constexpr int kHeight = kRows * kCellSize;   // 384

    static QImage Draw(const Level& level, TileLook look);
    // Draws the level with its top-left corner at (x, y) of target, which must be RGB32 and large enough.
    static void DrawInto(QImage& target, int x, int y, const Level& level, TileLook look);
    // The picture of a code in a look, RGB32.
    static const QImage& TileImage(int code, TileLook look);
};

} // namespace zunk
