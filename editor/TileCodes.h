#pragma once

#include <array>

namespace zunk {

inline constexpr int kTileCodeCount = 16;

// What each tile code means to the game: the tooltip of its palette entry.
inline constexpr std::array<const char*, kTileCodeCount> kTileToolTips = {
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

// Codes drawn as a block in the plain look; every other code is drawn empty.
constexpr bool IsPlainBlock(int code)
{
    return code == 0 || code == 7 || code == 8;
}

} // namespace zunk
