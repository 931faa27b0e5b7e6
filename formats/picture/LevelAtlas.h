#pragma once

#include <cstdint>
#include <vector>

#include <QImage>
#include <QRect>

#include "formats/Level.h"
#include "formats/picture/LevelPicture.h"
#include "resources/TileLooks.h"

namespace zunk {

// Several levels in one picture: a grid of `columns` levels a row, in the order given, each drawn
// as the editor's view shows it under a strip with its number, on a dark background with a gap
// around every level. The whole picture is enlarged by an integer factor with hard pixel edges.
class LevelAtlas {
public:
    static constexpr int kGap = 4;          // pixels around each level, before scaling
    static constexpr int kLabelHeight = 18; // the strip over each level that holds its number
    static constexpr int kLabelTop = 2;     // the number's first row in its strip
    static constexpr int kLabelPixel = 2;   // the size of a font pixel
    static constexpr QRgb kBackground = 0xFF303030;
    static constexpr QRgb kLabelColour = 0xFFE0E0E0;
    // A level's place in the grid, before scaling: its strip, its picture and the gap after them.
    static constexpr int kSlotWidth = LevelPicture::kWidth + kGap;
    static constexpr int kSlotHeight = kLabelHeight + LevelPicture::kHeight + kGap;

    LevelAtlas(int count, int columns, int scale);

    int Count() const { return m_count; }
    int Columns() const { return m_columns; }
    int Rows() const { return m_rows; }
    int Scale() const { return m_scale; }
    // The picture's size in pixels; 64-bit, as a request can ask for more than any image holds.
    std::int64_t Width() const;
    std::int64_t Height() const;
    // Where the index-th level's 448 x 384 picture (times the scale) lies.
    QRect LevelRect(int index) const;

    // The picture of the levels, or a null image when it cannot be had (not enough memory). Held
    // whole at four bytes a pixel: AtlasRows makes the same picture a row at a time.
    QImage Draw(const std::vector<Level>& levels, TileLook look) const;

private:
    int m_count;
    int m_columns;
    int m_rows;
    int m_scale;
};

} // namespace zunk
