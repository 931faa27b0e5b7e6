#include "formats/picture/LevelAtlas.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "formats/picture/LevelLabel.h"
#include "formats/picture/LevelPicture.h"

namespace zunk {

LevelAtlas::LevelAtlas(int count, int columns, int scale, int cellSide, bool grid)
    : m_count(std::max(count, 0)), m_columns(std::clamp(columns, 1, std::max(m_count, 1))),
      m_rows((m_count + m_columns - 1) / m_columns), m_scale(std::max(scale, 1)),
      m_cellSide(cellSide == 8 || cellSide == 4 ? cellSide : kCellSize), m_grid(grid)
{}

std::int64_t LevelAtlas::Width() const
{
    return (std::int64_t{kGap} + std::int64_t{m_columns} * SlotWidth()) * m_scale;
}

std::int64_t LevelAtlas::Height() const
{
    return (std::int64_t{kGap} + std::int64_t{m_rows} * SlotHeight()) * m_scale;
}

QRect LevelAtlas::LevelRect(int index) const
{
    const int left = kGap + (index % m_columns) * SlotWidth();
    const int top = kGap + (index / m_columns) * SlotHeight() + kLabelHeight;
    return QRect(left * m_scale, top * m_scale, kColumns * m_cellSide * m_scale, kRows * m_cellSide * m_scale);
}

QImage LevelAtlas::TileImage(int code, TileLook look, int side)
{
    const QImage& full = LevelPicture::TileImage(code, look);
    if (side == full.width() && side == full.height())
        return full;
    // Only squares of whole pixels are averaged; any other picture is scaled as Qt scales it.
    if (side <= 0 || full.width() != kCellSize || full.height() != kCellSize || kCellSize % side != 0)
        return full.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .convertToFormat(QImage::Format_RGB32);
    const int block = kCellSize / side;
    const int count = block * block;
    QImage tile(side, side, QImage::Format_RGB32);
    for (int y = 0; y < side; ++y) {
        auto* to = reinterpret_cast<QRgb*>(tile.scanLine(y));
        for (int x = 0; x < side; ++x) {
            int red = 0;
            int green = 0;
            int blue = 0;
            for (int dy = 0; dy < block; ++dy) {
                const auto* line = reinterpret_cast<const QRgb*>(full.constScanLine(y * block + dy));
                for (int dx = 0; dx < block; ++dx) {
                    const QRgb pixel = line[x * block + dx];
                    red += qRed(pixel);
                    green += qGreen(pixel);
                    blue += qBlue(pixel);
                }
            }
            to[x] = qRgb((red + count / 2) / count, (green + count / 2) / count, (blue + count / 2) / count);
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
    return slot < m_rows && within >= 0 && within <= std::int64_t{kRows} * m_cellSide && within % m_cellSide == 0;
}

QImage LevelAtlas::Draw(const std::vector<Level>& levels, TileLook look) const
{
    QImage image(static_cast<int>(Width()), static_cast<int>(Height()), QImage::Format_RGB32);
    if (image.isNull())
        return image;
    image.fill(kBackground);

    // Each code's picture enlarged once, so every cell is whole rows copied.
    const int cell = m_cellSide * m_scale;
    std::array<QImage, kTileCodeCount> tiles;
    for (int code = 0; code < kTileCodeCount; ++code)
        tiles[static_cast<std::size_t>(code)] =
            TileImage(code, look, m_cellSide).scaled(cell, cell, Qt::IgnoreAspectRatio, Qt::FastTransformation);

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
        if (!m_grid)
            continue;
        // Lines 1 pixel wide at any scale, the last ones in the gap past the level.
        for (int k = 0; k <= kRows; ++k) {
            auto* line = reinterpret_cast<QRgb*>(bits + stride * (rect.top() + k * cell));
            std::fill(line + rect.left(), line + rect.left() + kColumns * cell + 1, kGridColour);
        }
        for (int y = rect.top(); y <= rect.top() + kRows * cell; ++y) {
            auto* line = reinterpret_cast<QRgb*>(bits + stride * y);
            for (int k = 0; k <= kColumns; ++k)
                line[rect.left() + k * cell] = kGridColour;
        }
    }
    return image;
}

} // namespace zunk
