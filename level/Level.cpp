/*
 * Moves a level between its cell array and its packed bytes; the level number is not stored there,
 * so FromPacked takes it separately.
 */
#include "level/Level.h"

#include "level/LevelPacking.h"

namespace zunk {

Level Level::FromPacked(int number, std::span<const std::uint8_t, kPackedLevelSize> packed)
{
    Level level(number);
    UnpackLevel(packed, level.m_cells);
    return level;
}

Level::Packed Level::ToPacked() const
{
    Packed packed{};
    PackLevel(m_cells, packed);
    return packed;
}

void Level::SetCell(int row, int column, int code)
{
    // Row and column must already be in range: row 1, column 28 gives index 56, row 2's first
    // cell.
    m_cells[static_cast<std::size_t>(row * kColumns + column)] = static_cast<std::int16_t>(code & 0x0F);
}

int Level::CountChangedCells(const Level& other) const
{
    int changed = 0;
    for (std::size_t i = 0; i < m_cells.size(); ++i)
        changed += m_cells[i] != other.m_cells[i] ? 1 : 0;
    return changed;
}

} // namespace zunk
