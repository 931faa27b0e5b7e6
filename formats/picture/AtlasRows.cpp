#include "formats/picture/AtlasRows.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "formats/picture/LevelLabel.h"

namespace zunk {

namespace {

int SideOrZero(std::int64_t side)
{
    return side <= INT_MAX ? static_cast<int>(side) : 0;
}

} // namespace

AtlasRows::AtlasRows(const LevelAtlas& layout, const std::vector<Level>& levels, TileLook look)
    : m_layout(layout), m_scale(layout.Scale()), m_width(SideOrZero(layout.Width())),
      m_height(SideOrZero(layout.Height())), m_count(std::min(layout.Count(), static_cast<int>(levels.size()))),
      m_cell(layout.CellSide()),
      m_tiles(static_cast<std::size_t>(kTileCodeCount * m_cell * m_cell) * static_cast<std::size_t>(m_scale)),
      m_levels(levels.begin(), levels.begin() + m_count)
{
    // The grid's colour only when there is a grid: a picture without one is as it always was.
    m_palette = {LevelAtlas::kBackground, LevelAtlas::kLabelColour};
    if (layout.Grid())
        m_palette.push_back(LevelAtlas::kGridColour);
    const int cell = m_cell;
    for (int code = 0; code < kTileCodeCount; ++code) {
        const Pixels tile = LevelAtlas::TileImage(code, look, cell);
        // Widened once here, so that a row is made of whole tile rows copied at any scale.
        const auto lineSize = static_cast<std::size_t>(cell * m_scale);
        for (int y = 0; y < cell; ++y) {
            const Rgb* line = tile.Row(y);
            std::uint8_t* to = m_tiles.data() + static_cast<std::size_t>(code * cell + y) * lineSize;
            for (int x = 0; x < cell; ++x)
                std::memset(to + static_cast<std::ptrdiff_t>(x) * m_scale, IndexOf(line[x]),
                            static_cast<std::size_t>(m_scale));
        }
    }
}

std::uint8_t AtlasRows::IndexOf(Rgb colour)
{
    // Every pixel of the picture is opaque, whatever a top byte says.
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
    constexpr std::uint8_t kGridIndex = 2;
    const int cell = m_cell;
    const int slotWidth = m_layout.SlotWidth();
    // Everything is placed in the units of the picture before it is enlarged, then drawn `scale`
    // times as wide; the rows of one unscaled row are the same (RepeatsRowAbove).
    const int scale = m_scale;
    const int width = m_width;
    const int scaledY = y;
    y /= scale;
    std::memset(indices, kBackgroundIndex, static_cast<std::size_t>(width));
    if (y < LevelAtlas::kGap)
        return;
    const int slotRow = (y - LevelAtlas::kGap) / m_layout.SlotHeight();
    const int within = (y - LevelAtlas::kGap) % m_layout.SlotHeight();
    const int first = slotRow * m_layout.Columns();
    const int inRow = std::min(m_layout.Columns(), m_count - first);

    if (within < LevelAtlas::kLabelHeight) {
        const int fontRow = (within - LevelAtlas::kLabelTop) / LevelAtlas::kLabelPixel;
        if (within < LevelAtlas::kLabelTop || fontRow >= LevelLabel::kDigitHeight)
            return;
        for (int c = 0; c < inRow; ++c) {
            const int number = m_levels[static_cast<std::size_t>(first + c)].Number();
            const int left = LevelAtlas::kGap + c * slotWidth;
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
    const int cellLength = cell * scale; // of a cell in the picture, scaled
    if (pictureRow >= kRows * cell) {
        // The grid's bottom line lies just past the last row of cells.
        if (m_layout.Grid() && m_layout.GridRow(scaledY))
            for (int c = 0; c < inRow; ++c) {
                const int left = (LevelAtlas::kGap + c * slotWidth) * scale;
                std::memset(indices + left, kGridIndex, static_cast<std::size_t>(kColumns * cellLength + 1));
            }
        return;
    }
    const int cellRow = pictureRow / cell;
    const auto lineSize = static_cast<std::size_t>(cell * scale);
    const std::uint8_t* const lines = m_tiles.data() + static_cast<std::size_t>(pictureRow % cell) * lineSize;
    for (int c = 0; c < inRow; ++c) {
        const Level& level = m_levels[static_cast<std::size_t>(first + c)];
        std::uint8_t* const start = indices + static_cast<std::ptrdiff_t>(LevelAtlas::kGap + c * slotWidth) * scale;
        std::uint8_t* to = start;
        for (int column = 0; column < kColumns; ++column, to += lineSize) {
            const std::uint8_t* from =
                lines + static_cast<std::size_t>((level.Cell(cellRow, column) & 0x0F) * cell) * lineSize;
            // A tile row is a whole number of 16 (a full cell) or 4 (a thumbnail's) bytes: copies
            // of a size known here are a move or two each, where a call to copy each tile row was
            // most of making the row.
            if (lineSize % kCellSize == 0)
                for (std::size_t at = 0; at < lineSize; at += kCellSize)
                    std::memcpy(to + at, from + at, kCellSize);
            else
                for (std::size_t at = 0; at < lineSize; at += 4)
                    std::memcpy(to + at, from + at, 4);
        }
        if (!m_layout.Grid())
            continue;
        if (m_layout.GridRow(scaledY))
            std::memset(start, kGridIndex, static_cast<std::size_t>(kColumns * cellLength + 1));
        else
            for (int k = 0; k <= kColumns; ++k)
                start[static_cast<std::ptrdiff_t>(k) * cellLength] = kGridIndex;
    }
}

} // namespace zunk
