#pragma once

#include "level/CellSize.h"
#include "level/Level.h"
#include "resources/Pixels.h"
#include "resources/TileLooks.h"

namespace zunk {

// A level drawn as the editor's view shows it: 448 x 384 pixels, each cell the 16 x 16 picture
// its code gets in the look, copied pixel for pixel (the same pixels as the view's back buffer).
class LevelPicture {
public:
    static constexpr int kWidth = kColumns * kCellSize; // 448
    static constexpr int kHeight = kRows * kCellSize;   // 384

    static Pixels Draw(const Level& level, TileLook look);
    // Draws the level with its top-left corner at (x, y) of target, which must be large enough.
    static void DrawInto(Pixels& target, int x, int y, const Level& level, TileLook look);
    // The picture of a code in a look, 16 x 16.
    static const Pixels& TileImage(int code, TileLook look);
};

} // namespace zunk
