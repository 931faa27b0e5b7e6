/*
 * Lays levels out in slots of equal size and paints them into one image. The constructor brings
 * its arguments into range, and the sizes and positions all follow from those fields. LevelRect
 * gives the place Draw fills for a level, while GridRow works the same layout backwards, from a
 * picture row to whether a line crosses it. The two must agree, or a picture made by rows would
 * differ from the drawn one.
 */
#include "formats/picture/LevelAtlas.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>

#include "formats/picture/LevelLabel.h"
#include "formats/picture/LevelPicture.h"

namespace zunk {

// Columns are held to the count, so a short atlas has no empty slots on its right, and to at least
// 1, so the division is valid. Rows round up: 10 levels in 4 columns give (10 + 3) / 4 = 3. A
// count of 0 gives 1 column and 0 rows.
LevelAtlas::LevelAtlas(int count, int columns, int scale, int cellSide, bool grid)
    : m_count(std::max(count, 0)), m_columns(std::clamp(columns, 1, std::max(m_count, 1))),
      m_rows((m_count + m_columns - 1) / m_columns), m_scale(std::max(scale, 1)),
      m_cellSide(cellSide == 8 || cellSide == 4 ? cellSide : kCellSize), m_grid(grid)
{}

std::int64_t LevelAtlas::Width() const
{
    // One gap on the left, then each slot brings its own: 4 columns of 16-pixel cells make 4 + 4 *
    // 452 = 1812 at scale 1.
    return (std::int64_t{kGap} + std::int64_t{m_columns} * SlotWidth()) * m_scale;
}

std::int64_t LevelAtlas::Height() const
{
    return (std::int64_t{kGap} + std::int64_t{m_rows} * SlotHeight()) * m_scale;
}

// Plain int arithmetic, so the picture's size must fit an int, as Draw checks first.
QRect LevelAtlas::LevelRect(int index) const
{
    const int left = kGap + (index % m_columns) * SlotWidth();
    const int top = kGap + (index / m_columns) * SlotHeight() + kLabelHeight;
    return QRect(left * m_scale, top * m_scale, kColumns * m_cellSide * m_scale, kRows * m_cellSide * m_scale);
}

Pixels LevelAtlas::TileImage(int code, TileLook look, int side)
{
    const Pixels& full = LevelPicture::TileImage(code, look);
    if (side != 8 && side != 4)
        return full;
    const int block = kCellSize / side;
    const int count = block * block;
    Pixels tile(side, side);
    for (int y = 0; y < side; ++y) {
        Rgb* to = tile.Row(y);
        for (int x = 0; x < side; ++x) {
            int red = 0;
            int green = 0;
            int blue = 0;
            for (int dy = 0; dy < block; ++dy) {
                const Rgb* line = full.Row(y * block + dy);
                for (int dx = 0; dx < block; ++dx) {
                    const Rgb pixel = line[x * block + dx];
                    red += RedOf(pixel);
                    green += GreenOf(pixel);
                    blue += BlueOf(pixel);
                }
            }
            // Adding half the count rounds to nearest: 0, 0, 255 and 255 sum to 510, and (510 + 2)
            // / 4 = 128.
            to[x] = OpaqueRgb((red + count / 2) / count, (green + count / 2) / count, (blue + count / 2) / count);
        }
    }
    return tile;
}

bool LevelAtlas::GridRow(std::int64_t y) const
{
    if (!m_grid || y < 0)
        return false;
    const std::int64_t unscaled = y / m_scale;
    if (y % m_scale != 0 || unscaled < kGap)
        return false;
    const std::int64_t slot = (unscaled - kGap) / SlotHeight();
    const std::int64_t within = (unscaled - kGap) % SlotHeight() - kLabelHeight;
    // The label strip gives a negative `within` and so no line. The bottom edge, at 384 for
    // 16-pixel cells, lies in the gap but still belongs to this slot.
    return slot < m_rows && within >= 0 && within <= std::int64_t{kRows} * m_cellSide && within % m_cellSide == 0;
}

Pixels LevelAtlas::Draw(const std::vector<Level>& levels, TileLook look) const
{
    if (Width() > INT_MAX || Height() > INT_MAX)
        return {};
    Pixels image(static_cast<int>(Width()), static_cast<int>(Height()), kBackground);
    if (image.IsNull())
        return image;

    // Each code's picture enlarged once, with hard edges, so every cell is whole rows copied.
    const int cell = m_cellSide * m_scale;
    std::array<Pixels, kTileCodeCount> tiles;
    for (int code = 0; code < kTileCodeCount; ++code) {
        const Pixels small = TileImage(code, look, m_cellSide);
        Pixels& tile = tiles[static_cast<std::size_t>(code)];
        tile = Pixels(cell, cell);
        for (int y = 0; y < cell; ++y)
            for (int x = 0; x < cell; ++x)
                tile.Row(y)[x] = small.At(x / m_scale, y / m_scale);
    }

    // Levels past the count are left out, and slots without a level stay background.
    const int count = std::min(m_count, static_cast<int>(levels.size()));
    for (int index = 0; index < count; ++index) {
        const Level& level = levels[static_cast<std::size_t>(index)];
        const QRect rect = LevelRect(index);
        LevelLabel::Draw(image, rect.left(), rect.top() - (kLabelHeight - kLabelTop) * m_scale, level.Number(),
                         kLabelPixel * m_scale, kLabelColour);
        const std::size_t rowBytes = static_cast<std::size_t>(cell) * sizeof(Rgb);
        for (int row = 0; row < kRows; ++row) {
            for (int column = 0; column < kColumns; ++column) {
                const Pixels& tile = tiles[static_cast<std::size_t>(level.Cell(row, column))];
                const int x = rect.left() + column * cell;
                const int y = rect.top() + row * cell;
                for (int line = 0; line < cell; ++line)
                    std::memcpy(image.Row(y + line) + x, tile.Row(line), rowBytes);
            }
        }
        // The lines replace each cell's first row and column, so they must follow the copying
        // above.
        if (!m_grid)
            continue;
        // Lines 1 pixel wide at any scale, the last ones in the gap past the level.
        for (int k = 0; k <= kRows; ++k) {
            Rgb* line = image.Row(rect.top() + k * cell);
            // The extra pixel is the corner where the last column's line crosses.
            std::fill(line + rect.left(), line + rect.left() + kColumns * cell + 1, kGridColour);
        }
        for (int y = rect.top(); y <= rect.top() + kRows * cell; ++y) {
            Rgb* line = image.Row(y);
            for (int k = 0; k <= kColumns; ++k)
                line[rect.left() + k * cell] = kGridColour;
        }
    }
    return image;
}

} // namespace zunk
