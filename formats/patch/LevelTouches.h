#pragma once

#include <bitset>
#include <cstdint>
#include <span>
#include <vector>

#include "formats/ByteRange.h"
#include "formats/RangeTally.h"
#include "formats/RomChange.h"
#include "level/LevelLayout.h"

namespace zunk {

// Which cells of the 112 levels a patch reaches, and which of its bytes lie outside every level:
// of those only the first ranges are kept, so a patch of millions of changes costs no more memory
// than one of a few.
class LevelTouches {
public:
    using Cells = std::bitset<kCellCount>;

    // Every cell of a written byte counts, whatever it held before (a patch without its ROM).
    // Ranges come in order of their offsets.
    void AddWritten(ByteRange range);
    static LevelTouches FromWrites(const std::vector<ByteRange>& sortedRanges);
    // Only cells whose code differs, both cells of a level's byte that exists in one file only,
    // and bytes outside the levels that differ or exist in one file only.
    static LevelTouches FromChange(const RomChange& change);
    // The same of the change between two files in memory, of all 112 levels.
    static LevelTouches FromChange(std::span<const std::uint8_t> before, std::span<const std::uint8_t> after);

    // The cells reached in level n (1..112).
    const Cells& LevelCells(int n) const { return m_cells[std::size_t(n)]; }
    bool AnyLevel() const;
    // Bytes outside all levels, joined into runs.
    const RangeTally& Outside() const { return m_outside; }
    std::uint64_t OutsideBytes() const { return m_outside.Bytes(); }

private:
    std::array<Cells, kLevelCount + 1> m_cells{};
    RangeTally m_outside;
};

// The original with the bytes of every level taken from the modified file (where it has them):
// what a patch of the levels alone turns the original into.
std::vector<std::uint8_t> KeepLevelChangesOnly(std::span<const std::uint8_t> original,
                                               std::span<const std::uint8_t> modified);

} // namespace zunk
