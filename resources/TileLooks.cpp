/*
 * Maps a tile code to a picture through a 1-based index, with 0 for no picture.
 */
#include "resources/TileLooks.h"

#include "resources/ResourcePaths.h"

namespace zunk {

namespace {

// The order must match TileImageIndex: 1 is the block, 2 the empty cell.
constexpr std::array<const char*, 2> kPlainImages = {kBlockImage, kEmptyImage};

} // namespace

std::span<const char* const> LookImages(TileLook look)
{
    if (look != TileLook::Plain)
        return kSymbolImages;
    return kPlainImages;
}

int TileImageIndex(int code, TileLook look)
{
    if (code < 0 || code >= kTileCodeCount)
        return 0;
    if (look != TileLook::Plain)
        return code + 1;
    return IsPlainBlock(code) ? 1 : 2;
}

const char* TileImagePath(int code, TileLook look)
{
    const int index = TileImageIndex(code, look);
    // Plain code 7 has index 1, so entry 0, the block.
    return index == 0 ? nullptr : LookImages(look)[static_cast<std::size_t>(index - 1)];
}

} // namespace zunk
