/*
 * Keeps one set of tile pictures per look and builds a level's picture by copying them cell by
 * cell. The sets are made on the first request for a tile and shared by all later ones, so drawing
 * itself loads nothing more.
 */
#include "formats/picture/LevelPicture.h"

#include <array>
#include <cstring>

#include "formats/picture/LevelLabel.h"
#include "resources/TilePixels.h"

namespace zunk {

namespace {

using TileSet = std::array<Pixels, kTileCodeCount>;

TileSet LoadTiles(TileLook look)
{
    TileSet tiles;
    for (int code = 0; code < kTileCodeCount; ++code)
        tiles[static_cast<std::size_t>(code)] = LoadTilePixels(TileImagePath(code, look));
    return tiles;
}

// The symbol of each code with the code's digit in the bottom right corner, yellow on a black box.
// Both colours are the symbols' own, so a level's picture keeps its few colours and its palette.
TileSet CodeTiles(const TileSet& symbols)
{
    constexpr Rgb kBox = 0xFF000000;
    constexpr Rgb kDigit = 0xFFFFFF00;
    // The box covers x 9 to 15 and y 7 to 15, one pixel wider than the digit on every side. On
    // that border DigitLit is asked about places outside the glyph and answers false, which gives
    // the box colour.
    constexpr int kLeft = kCellSize - LevelLabel::kDigitWidth - 2;
    constexpr int kTop = kCellSize - LevelLabel::kDigitHeight - 2;
    TileSet tiles = symbols;
    for (int code = 0; code < kTileCodeCount; ++code) {
        Pixels& tile = tiles[static_cast<std::size_t>(code)];
        for (int y = kTop; y < kCellSize; ++y) {
            Rgb* line = tile.Row(y);
            for (int x = kLeft; x < kCellSize; ++x)
                line[x] = LevelLabel::DigitLit(code, x - kLeft - 1, y - kTop - 1) ? kDigit : kBox;
        }
    }
    return tiles;
}

} // namespace

const Pixels& LevelPicture::TileImage(int code, TileLook look)
{
    // The first call fills all three sets, whichever look it asks for. `codes` is made from
    // `symbols`, so it must stay after it.
    static const TileSet plain = LoadTiles(TileLook::Plain);
    static const TileSet symbols = LoadTiles(TileLook::Symbols);
    static const TileSet codes = CodeTiles(symbols);
    const TileSet& set = look == TileLook::Codes ? codes : look == TileLook::Symbols ? symbols : plain;
    // The mask keeps the index within 0 to 15: a code of 16 gives tile 0.
    return set[static_cast<std::size_t>(code & 0x0F)];
}

void LevelPicture::DrawInto(Pixels& target, int x, int y, const Level& level, TileLook look)
{
    constexpr std::size_t kRowBytes = kCellSize * sizeof(Rgb);
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            const Pixels& tile = TileImage(level.Cell(row, column), look);
            const int left = x + column * kCellSize;
            const int top = y + row * kCellSize;
            for (int line = 0; line < kCellSize; ++line)
                std::memcpy(target.Row(top + line) + left, tile.Row(line), kRowBytes);
        }
    }
}

Pixels LevelPicture::Draw(const Level& level, TileLook look)
{
    // No fill is needed, as the cells cover every pixel.
    Pixels image(kWidth, kHeight);
    DrawInto(image, 0, 0, level, look);
    return image;
}

} // namespace zunk
