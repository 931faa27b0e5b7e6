#pragma once

namespace zunk {

// The side of a cell in pixels wherever a level is drawn: a tile picture is kCellSize square, in
// the editor's view and palette, in pictures and in Tiled's tilesets.
inline constexpr int kCellSize = 16;

} // namespace zunk
