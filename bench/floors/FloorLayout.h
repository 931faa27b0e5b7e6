#pragma once

#include <cstdint>
#include <vector>

#include "level/CellSize.h"

// What the two view floors draw, shared so both put the same pixels on the screen: a view of
// 448 x 384 pixels with a 32-pixel strip below it. A left click on the view toggles the cell
// under the pointer between two tiles; a move with the left button held copies a tile to the
// cell under the pointer; a click on the strip puts the other of two whole pictures in the view.
namespace zunk::floors {

inline constexpr int kViewWidth = 448;
inline constexpr int kViewHeight = 384;
inline constexpr int kStripHeight = 32;
inline constexpr int kCell = kCellSize;

// Tile t (0 or 1) as 16 x 16 pixels 0xffRRGGBB, row-major.
inline std::vector<std::uint32_t> Tile(int t)
{
    std::vector<std::uint32_t> pixels(kCell * kCell);
    for (int y = 0; y < kCell; ++y)
        for (int x = 0; x < kCell; ++x)
            pixels[std::size_t(y * kCell + x)] = t == 0 ? 0xff203080u : (((x ^ y) & 4) ? 0xffe0e0e0u : 0xff000000u);
    return pixels;
}

// Whole picture p (0 or 1) of the view, kViewWidth x kViewHeight pixels, row-major.
inline std::vector<std::uint32_t> Picture(int p)
{
    std::vector<std::uint32_t> pixels(std::size_t(kViewWidth) * kViewHeight);
    for (int y = 0; y < kViewHeight; ++y)
        for (int x = 0; x < kViewWidth; ++x)
            pixels[std::size_t(y * kViewWidth + x)] =
                p == 0 ? (((x / kCell + y / kCell) & 1) ? 0xff000000u : 0xff606060u)
                       : 0xff000000u | std::uint32_t((x * 7) & 0xff) << 8 | std::uint32_t((y * 5) & 0xff);
    return pixels;
}

// The editor's window, which the like-for-like floor copies: its outer size and, in its client
// area below the menu bar, the places of its boxes and controls ({x, y, width, height}).
inline constexpr int kWindowSize = 500;
inline constexpr int kStatusHeight = 17;
inline constexpr int kBoxBorder = 2;
inline constexpr int kViewAt[2] = {8, 8};
inline constexpr int kPaletteAt[2] = {464, 8};
inline constexpr int kPaletteEntries = 16;
inline constexpr int kPaletteStep = kCell + 2 * kBoxBorder;
inline constexpr int kGridColumns = kViewWidth / kCell;
inline constexpr int kGridCells = kGridColumns * (kViewHeight / kCell);
inline constexpr int kPositionLabel[4] = {8, 400, 65, 25};
inline constexpr int kSelectedLabel[4] = {88, 400, 49, 17};
inline constexpr int kSelectedAt[2] = {144, 400};
inline constexpr int kShowSymbols[4] = {184, 400, 73, 25};
inline constexpr int kLevelText[4] = {264, 400, 57, 25};
inline constexpr int kLoadButton[4] = {328, 400, 57, 25};
inline constexpr int kSaveButton[4] = {392, 400, 57, 25};

// The cell origin under a pointer position in view pixels.
inline int Snap(int v)
{
    return v < 0 ? 0 : v / kCell * kCell;
}

} // namespace zunk::floors
