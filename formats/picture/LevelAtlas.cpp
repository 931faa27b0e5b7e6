/*
 * Lays levels out in a grid and draws them into one image. The constructor settles the grid's
 * shape, and Width(), Height() and LevelRect() derive every position from it in unscaled pixels,
 * multiplying by the scale last. Draw() follows the same geometry, placing each label relative to
 * its level's rectangle.
 */
#include "formats/picture/LevelAtlas.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "formats/picture/LevelLabel.h"
#include "formats/picture/LevelPicture.h"

namespace zunk {

// Each initializer uses the members before it, so their declaration order matters. Columns never
// exceed the levels and are at least 1, which keeps the divisions defined: 10 levels in 4 columns
// take 3 rows, and 0 levels give 1 column and 0 rows.
LevelAtlas::LevelAtlas(int count, int columns, int scale)
    : m_count(std::max(count, 0)), m_columns(std::clamp(columns, 1, std::max(m_count, 1))),
      m_rows((m_count + m_columns - 1) / m_columns), m_scale(std::max(scale, 1))
{}

std::int64_t LevelAtlas::Width() const
{
    // One gap leads and each slot brings the gap after it. Widening comes before multiplying, so
    // the product is not cut to an int.
    return (std::int64_t{kGap} + std::int64_t{m_columns} * kSlotWidth) * m_scale;
}

std::int64_t LevelAtlas::Height() const
{
    return (std::int64_t{kGap} + std::int64_t{m_rows} * kSlotHeight) * m_scale;
}

QRect LevelAtlas::LevelRect(int index) const
{
    const int left = kGap + (index % m_columns) * kSlotWidth;
    // The strip lies above the picture, hence the added label height: at scale 1, index 5 in 4
    // columns is column 1 of row 1, at left 4 + 452 = 456 and top 4 + 406 + 18 = 428.
    const int top = kGap + (index / m_columns) * kSlotHeight + kLabelHeight;
    return QRect(left * m_scale, top * m_scale, LevelPicture::kWidth * m_scale, LevelPicture::kHeight * m_scale);
}

QImage LevelAtlas::Draw(const std::vector<Level>& levels, TileLook look) const
{
    QImage image(static_cast<int>(Width()), static_cast<int>(Height()), QImage::Format_RGB32);
    if (image.isNull())
        return image;
    image.fill(kBackground);

    // Each code's picture enlarged once, so every cell is whole rows copied.
    const int cell = kCellSize * m_scale;
    std::array<QImage, kTileCodeCount> tiles;
    // Scaling to exactly cell x cell guarantees that the row copies below stay inside the tile,
    // whatever size its picture had.
    for (int code = 0; code < kTileCodeCount; ++code)
        tiles[static_cast<std::size_t>(code)] =
            LevelPicture::TileImage(code, look).scaled(cell, cell, Qt::IgnoreAspectRatio, Qt::FastTransformation);

    // With fewer levels than slots, the remaining slots keep the background; surplus levels are
    // not drawn.
    const int count = std::min(m_count, static_cast<int>(levels.size()));
    for (int index = 0; index < count; ++index) {
        const Level& level = levels[static_cast<std::size_t>(index)];
        const QRect rect = LevelRect(index);
        LevelLabel::Draw(image, rect.left(), rect.top() - (kLabelHeight - kLabelTop) * m_scale, level.Number(),
                         kLabelPixel * m_scale, kLabelColour);
        const std::size_t rowBytes = static_cast<std::size_t>(cell) * sizeof(QRgb);
        // scanLine() of a writable image checks for sharing on every call: take the bits once.
        uchar* const bits = image.bits();
        const qsizetype stride = image.bytesPerLine();
        for (int row = 0; row < kRows; ++row) {
            for (int column = 0; column < kColumns; ++column) {
                const QImage& tile = tiles[static_cast<std::size_t>(level.Cell(row, column))];
                const int x = rect.left() + column * cell;
                const int y = rect.top() + row * cell;
                for (int line = 0; line < cell; ++line)
                    std::memcpy(bits + stride * (y + line) + static_cast<std::size_t>(x) * sizeof(QRgb),
                                tile.constScanLine(line), rowBytes);
            }
        }
    }
    return image;
}

} // namespace zunk
