#pragma once

#include "resources/Pixels.h"

namespace zunk {

// A tile picture by its resource path as zunk-cli draws cells from it: 16 x 16, and a black cell
// where the path holds no readable XPM of that size, so what is drawn keeps its size (the
// editor's loader in TileImage.h gives the same pixels). `missing`, when given, tells which it was.
Pixels LoadTilePixels(const char* path, bool* missing = nullptr);

} // namespace zunk
