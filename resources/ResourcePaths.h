#pragma once

#include <array>

#include <QString>

namespace zunk {

// Resource paths of the compiled-in images (link zunk_resources to use them).

// Plain look: the solid block and the empty cell, 16 x 16.
inline constexpr char kBlockImage[] = ":/tiles/block.xpm";
inline constexpr char kEmptyImage[] = ":/tiles/empty.xpm";

// Symbol look, 16 x 16: entry n - 1 is symbol image n, the picture of tile code n - 1.
inline constexpr std::array<const char*, 16> kSymbolImages = {
    ":/symbols/symbol01.xpm", ":/symbols/symbol02.xpm", ":/symbols/symbol03.xpm", ":/symbols/symbol04.xpm",
    ":/symbols/symbol05.xpm", ":/symbols/symbol06.xpm", ":/symbols/symbol07.xpm", ":/symbols/symbol08.xpm",
    ":/symbols/symbol09.xpm", ":/symbols/symbol10.xpm", ":/symbols/symbol11.xpm", ":/symbols/symbol12.xpm",
    ":/symbols/symbol13.xpm", ":/symbols/symbol14.xpm", ":/symbols/symbol15.xpm", ":/symbols/symbol16.xpm",
};

// Main window icon, 32 x 32; the PNGs are the same picture for a desktop entry.
inline constexpr char kWindowIcon[] = ":/icons/zunk.xpm";
inline constexpr char kWindowIconPng[] = ":/icons/zunk.png";
inline constexpr char kWindowIconPng128[] = ":/icons/zunk-128.png";

// About dialog icon, 32 x 32 on a transparent background.
inline constexpr char kAboutIcon[] = ":/icons/about.xpm";

// Path of symbol image listIndex (1..16, i.e. tile code + 1); empty outside that range.
QString SymbolImagePath(int listIndex);

} // namespace zunk
