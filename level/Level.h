#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "level/LevelLayout.h"

namespace zunk {

// One level as a value: its number (0 when not known) and its 672 tile codes 0..15, row-major,
// 28 to a row. Its stored 336-byte form is LevelPacking.h's.
class Level {
public:
    using Cells = std::array<std::int16_t, kCellCount>;
    using Packed = std::array<std::uint8_t, kPackedLevelSize>;

    Level() = default;
    explicit Level(int number) : m_number(number) {}

    static Level FromPacked(int number, std::span<const std::uint8_t, kPackedLevelSize> packed);
    Packed ToPacked() const;

    int Number() const { return m_number; }
    void SetNumber(int number) { m_number = number; }

    // Cells by row 0..23 and column 0..27; codes are kept to their low four bits.
    int Cell(int row, int column) const { return m_cells[static_cast<std::size_t>(row * kColumns + column)]; }
    void SetCell(int row, int column, int code);

    const Cells& AllCells() const { return m_cells; }
    Cells& AllCells() { return m_cells; }

    // Cells that hold different codes in the two levels.
    int CountChangedCells(const Level& other) const;

    friend bool operator==(const Level& a, const Level& b) { return a.m_cells == b.m_cells; }

private:
    int m_number = 0;
    Cells m_cells{};
};

} // namespace zunk
