#pragma once

#include "level/CellSize.h"
#include "level/LevelGeometry.h"

namespace zunk {

// kCellSize (level/CellSize.h) is the side of a tile image, of a palette entry's drawing area
// and of a cell of the level view, where cell (column, row) has its origin at (16 x column, 16 x row).

// The level view's drawing area holds the whole grid, 448 x 384 pixels.
inline constexpr int kGridWidth = kColumns * kCellSize;
inline constexpr int kGridHeight = kRows * kCellSize;

} // namespace zunk
