#pragma once

#include <cstdint>
#include <vector>

#include <QRect>

#include "formats/picture/LevelPicture.h"
#include "level/CellSize.h"
#include "level/Level.h"
#include "resources/Pixels.h"
#include "resources/TileLooks.h"

namespace zunk {

// Several levels in one picture: a grid of `columns` levels a row, in the order given, each drawn
// as the editor's view shows it under a strip with its number, on a dark background with a gap
// around every level. The whole picture is enlarged by an integer factor with hard pixel edges.
// For a thumbnail, the cells alone can be drawn smaller (8 or 4 pixels a side instead of 16);
// for a print-out, a grid of lines can go between the cells.
class LevelAtlas {
public:
    static constexpr int kGap = 4;          // pixels around each level, before scaling
    static constexpr int kLabelHeight = 18; // the strip over each level that holds its number
    static constexpr int kLabelTop = 2;     // the number's first row in its strip
    static constexpr int kLabelPixel = 2;   // the size of a font pixel
    static constexpr Rgb kBackground = 0xFF303030;
    static constexpr Rgb kLabelColour = 0xFFE0E0E0;
    // The grid's lines: the brightest colour, in no look, so they stand out on the dark and the
    // green tiles alike, and print as a thin gap between cells.
    static constexpr Rgb kGridColour = 0xFFFFFFFF;

    // `cellSide` is 16 (a cell as the editor shows it), 8 or 4, before scaling.
    LevelAtlas(int count, int columns, int scale, int cellSide = kCellSize, bool grid = false);

    int Count() const { return m_count; }
    int Columns() const { return m_columns; }
    int Rows() const { return m_rows; }
    int Scale() const { return m_scale; }
    int CellSide() const { return m_cellSide; }
    bool Grid() const { return m_grid; }
    // A level's place in the grid, before scaling: its strip, its picture and the gap after them.
    int SlotWidth() const { return kColumns * m_cellSide + kGap; }
    int SlotHeight() const { return kLabelHeight + kRows * m_cellSide + kGap; }
    // The picture's size in pixels; 64-bit, as a request can ask for more than any image holds.
    std::int64_t Width() const;
    std::int64_t Height() const;
    // Where the index-th level's picture (448 x 384 at full size, times the scale) lies.
    QRect LevelRect(int index) const;

    // The picture of a code in a look at `side` pixels a side: each pixel the mean of the square
    // of the full picture's pixels it stands for, rounded, so a thumbnail keeps each cell's tone
    // where picking one pixel of each square could miss a symbol's thin lines altogether. `side`
    // is 16, 8 or 4; any other gives the full picture.
    static Pixels TileImage(int code, TileLook look, int side);

    // Whether the grid has a line on picture row y (in pixels, scaled): a level's rows between its
    // cells, and its top and bottom edges. Lines are one pixel wide at any scale, on each cell's
    // first row and column, and just past the last cell's on the level's bottom and right.
    bool GridRow(std::int64_t y) const;

    // The picture of the levels, or a null image when it cannot be had (not enough memory). Held
    // whole at four bytes a pixel: AtlasRows makes the same picture a row at a time.
    Pixels Draw(const std::vector<Level>& levels, TileLook look) const;

private:
    int m_count;
    int m_columns;
    int m_rows;
    int m_scale;
    int m_cellSide;
    bool m_grid;
};

} // namespace zunk
