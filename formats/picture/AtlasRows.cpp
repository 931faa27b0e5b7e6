#include "formats/picture/AtlasRows.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "formats/picture/LevelLabel.h"

namespace zunk {

namespace {

constexpr int kCell = kCellSize;

int SideOrZero(std::int64_t side)
{
    return side <= INT_MAX ? static_cast<int>(side) : 0;
}

} // namespace

AtlasRows::AtlasRows(const LevelAtlas& layout, const std::vector<Level>& levels, TileLook look)
    : m_layout(layout), m_scale(layout.Scale()), m_width(SideOrZero(layout.Width())),
      m_height(SideOrZero(layout.Height())), m_count(std::min(layout.Count(), static_cast<int>(levels.size()))),
      m_tiles(static_cast<std::size_t>(kTileCodeCount * kCell * kCell) * static_cast<std::size_t>(m_scale)),
      m_levels(levels.begin(), levels.begin() + m_count)
{
    m_palette = {LevelAtlas::kBackground, LevelAtlas::kLabelColour};
    for (int code = 0; code < kTileCodeCount; ++code) {
        const QImage tile = LevelPicture::TileImage(code, look).convertToFormat(QImage::Format_RGB32);
        // The pictures are all of a cell's size; one that is not is left to LevelAtlas::Draw,
        // which scales it as it is.
        if (tile.width() != kCell || tile.height() != kCell) {
            m_fits = false;
            return;
        }
        // Widened once here, so that a row is made of whole tile rows copied at any scale.
        const auto lineSize = static_cast<std::size_t>(kCell * m_scale);
        for (int y = 0; y < kCell; ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(tile.constScanLine(y));
            std::uint8_t* to = m_tiles.data() + static_cast<std::size_t>(code * kCell + y) * lineSize;
            for (int x = 0; x < kCell; ++x)
                std::memset(to + static_cast<std::ptrdiff_t>(x) * m_scale, IndexOf(line[x]),
                            static_cast<std::size_t>(m_scale));
        }
    }
}

std::uint8_t AtlasRows::IndexOf(QRgb colour)
{
    // An RGB32 pixel's top byte means nothing: every pixel of the picture is opaque.
    colour |= 0xFF000000u;
    const qsizetype at = m_palette.indexOf(colour);
    if (at >= 0)
        return static_cast<std::uint8_t>(at);
    if (m_palette.size() == 256) {
        m_fits = false;
        return 0;
    }
    m_palette.push_back(colour);
    return static_cast<std::uint8_t>(m_palette.size() - 1);
}

void AtlasRows::Row(int y, std::uint8_t* indices) const
{
    constexpr std::uint8_t kBackgroundIndex = 0;
    constexpr std::uint8_t kLabelIndex = 1;
    // Everything is placed in the units of the picture before it is enlarged, then drawn `scale`
    // times as wide; the rows of one unscaled row are the same (RepeatsRowAbove).
    const int scale = m_scale;
    const int width = m_width;
    y /= scale;
    std::memset(indices, kBackgroundIndex, static_cast<std::size_t>(width));
    if (y < LevelAtlas::kGap)
        return;
    const int slotRow = (y - LevelAtlas::kGap) / LevelAtlas::kSlotHeight;
    const int within = (y - LevelAtlas::kGap) % LevelAtlas::kSlotHeight;
    const int first = slotRow * m_layout.Columns();
    const int inRow = std::min(m_layout.Columns(), m_count - first);

    if (within < LevelAtlas::kLabelHeight) {
        const int fontRow = (within - LevelAtlas::kLabelTop) / LevelAtlas::kLabelPixel;
        if (within < LevelAtlas::kLabelTop || fontRow >= LevelLabel::kDigitHeight)
            return;
        for (int c = 0; c < inRow; ++c) {
            const int number = m_levels[static_cast<std::size_t>(first + c)].Number();
            const int left = LevelAtlas::kGap + c * LevelAtlas::kSlotWidth;
            const int columns = LevelLabel::Width(number, 1);
            for (int column = 0; column < columns; ++column) {
                if (!LevelLabel::Lit(number, column, fontRow))
                    continue;
                // Clipped to the picture, as drawing it is.
                const int from = (left + column * LevelAtlas::kLabelPixel) * scale;
                const int to = std::min(width, from + LevelAtlas::kLabelPixel * scale);
                if (from < to)
                    std::memset(indices + from, kLabelIndex, static_cast<std::size_t>(to - from));
            }
        }
        return;
    }
    const int pictureRow = within - LevelAtlas::kLabelHeight;
    if (pictureRow >= LevelPicture::kHeight)
        return;
    const int cellRow = pictureRow / kCell;
    const auto lineSize = static_cast<std::size_t>(kCell * scale);
    const std::uint8_t* const lines = m_tiles.data() + static_cast<std::size_t>(pictureRow % kCell) * lineSize;
    for (int c = 0; c < inRow; ++c) {
        const Level& level = m_levels[static_cast<std::size_t>(first + c)];
        std::uint8_t* to = indices + static_cast<std::ptrdiff_t>(LevelAtlas::kGap + c * LevelAtlas::kSlotWidth) * scale;
        for (int column = 0; column < kColumns; ++column, to += lineSize) {
            const std::uint8_t* from =
                lines + static_cast<std::size_t>(level.Cell(cellRow, column) & 0x0F) * kCell * lineSize;
            // A tile row is a whole number of cell widths: copies of a size known here are a move
            // or two each, where a call to copy each tile row was most of making the row.
            for (std::size_t at = 0; at < lineSize; at += kCell)
                std::memcpy(to + at, from + at, kCell);
        }
    }
}

} // namespace zunk
