#pragma once

#include <array>
#include <span>

namespace zunk {

inline constexpr int kTileCodeCount = 16;

// How a level's cells are drawn: the plain look (block or empty), a symbol per code, or (zunk-cli
// only) the codes look: the symbol with the code's hexadecimal digit in a corner, since several
// codes share a symbol and a designer must tell all 16 apart.
enum class TileLook { Plain, Symbols, Codes };

// The 16 x 16 pictures of a look, as resource paths in image-list order: the plain look has the
// block and the empty cell, the symbol look one picture per code, the codes look those same
// symbols, its digits being drawn over them (link zunk_resources).
std::span<const char* const> LookImages(TileLook look);
// Which of its look's pictures code 0..15 gets: a 1-based index into LookImages(look); 0 outside 0..15.
int TileImageIndex(int code, TileLook look);
// Resource path of the picture code 0..15 gets in a look; null outside 0..15.
const char* TileImagePath(int code, TileLook look);

// Codes drawn as a block in the plain look; every other code is drawn empty.
constexpr bool IsPlainBlock(int code)
{
    return code == 0 || code == 7 || code == 8;
}

// What each tile code means to the game: the palette's tooltips, the text legend, the tileset's names.
inline constexpr std::array<const char*, kTileCodeCount> kTileMeanings = {
    "Normal block",
    "Empty space - Bubbles go up",
    "Bubbles move down",
    "Bubbles move right",
    "Bubbles move left",
    "Bubbles move up",
    "Unknown",
    "Illusionnary block - Stop bubbles",
    "Illusionnary block - Bubbles pass",
    "Treasure when you get a bottle",
    "Stops bubbles",
    "Bubbles move right",
    "Bubbles move left",
    "Unknown",
    "Unknown",
    "Unknown",
};

} // namespace zunk
