/*
 * Works out which level cells and which bytes outside the levels a patch reaches, from the ranges
 * it writes or from a comparison of two files. Both ways mark bits in m_cells and gather the rest
 * in m_outside. KeepLevelChangesOnly uses none of that state and copies level bytes between files.
 */
#include "formats/patch/LevelTouches.h"

#include <algorithm>

#include "formats/LevelArea.h"

namespace zunk {

namespace {

std::uint64_t LevelStart(int n)
{
    return std::uint64_t(LevelOffset(n));
}

// Both cells of each byte of `range` that lies in the level starting at `start`.
void TouchBytes(LevelTouches::Cells& cells, std::uint64_t start, ByteRange range)
{
    // Clamping to the level lets callers pass a range that overlaps it partly or not at all. Each
    // byte holds two cells: the one at start + 3 sets bits 6 and 7.
    const std::uint64_t end = start + kPackedLevelSize;
    for (std::uint64_t b = std::max(range.offset, start); b < std::min(range.End(), end); ++b)
        cells.set(2 * std::size_t(b - start)).set(2 * std::size_t(b - start) + 1);
}

} // namespace

void LevelTouches::AddWritten(ByteRange range)
{
    if (range.length == 0)
        return;
    if (range.offset < level_area::kEnd) {
        for (int n = 1; n <= kLevelCount; ++n) {
            const std::uint64_t start = LevelStart(n);
            if (start + kPackedLevelSize <= range.offset)
                continue;
            // Stopping here relies on level offsets rising with n. A range across several levels
            // marks cells in each.
            if (start >= range.End())
                break;
            TouchBytes(m_cells[std::size_t(n)], start, range);
        }
    }
    ForEachPartOutsideLevels(range, [this](ByteRange part) { m_outside.Add(part); });
}

LevelTouches LevelTouches::FromWrites(const std::vector<ByteRange>& sortedRanges)
{
    LevelTouches touches;
    for (const ByteRange& r : sortedRanges)
        touches.AddWritten(r);
    return touches;
}

LevelTouches LevelTouches::FromChange(const RomChange& change)
{
    LevelTouches touches;
    for (const RomChange::LevelChange& level : change.Levels()) {
        Cells& cells = touches.m_cells[std::size_t(level.level)];
        for (const RomChange::Cell& c : level.cells)
            cells.set(std::size_t(c.row * kColumns + c.column));
        // An empty range marks nothing, as the loop in TouchBytes then never runs.
        TouchBytes(cells, LevelStart(level.level), level.oneFileOnly); // whatever the other file held
    }
    touches.m_outside = change.Outside();
    return touches;
}

LevelTouches LevelTouches::FromChange(std::span<const std::uint8_t> before, std::span<const std::uint8_t> after)
{
    return FromChange(RomChange::Between(before, after, RomChange::AllLevels()));
}

bool LevelTouches::AnyLevel() const
{
    // Levels count from 1, so slot 0 is left out.
    return std::any_of(m_cells.begin() + 1, m_cells.end(), [](const Cells& c) { return c.any(); });
}

std::vector<std::uint8_t> KeepLevelChangesOnly(std::span<const std::uint8_t> original,
                                               std::span<const std::uint8_t> modified)
{
    std::vector<std::uint8_t> result(original.begin(), original.end());
    for (int n = 1; n <= kLevelCount; ++n) {
        const std::size_t start = std::size_t(LevelStart(n));
        // The shorter file limits the copy, and the result keeps the original's size. If modified
        // ends 10 bytes into a level, only those 10 are taken; a level starting beyond either end
        // is skipped.
        const std::size_t end = std::min({start + std::size_t(kPackedLevelSize), original.size(), modified.size()});
        if (start < end)
            std::copy(modified.begin() + std::ptrdiff_t(start), modified.begin() + std::ptrdiff_t(end),
                      result.begin() + std::ptrdiff_t(start));
    }
    return result;
}

} // namespace zunk
