/*
 * Works out which level cells, and which bytes outside the levels, are touched by a list of writes
 * or by the change from one file to another. FromWrites counts both cells of a written byte
 * whatever its value, while FromChange compares contents and marks only cells that differ. Both
 * fill the same two results, cell bits per level and a list of outside ranges, which AnyLevel and
 * OutsideBytes then sum up. KeepLevelChangesOnly stands apart and works on file contents directly.
 */
#include "formats/LevelTouches.h"

#include <algorithm>

namespace zunk {

namespace {

std::uint64_t LevelStart(int n)
{
    return std::uint64_t(LevelOffsets[std::size_t(n)]);
}

// Ranges minus the bytes of every level; levels lie apart and in order of their numbers.
std::vector<ByteRange> OutsideLevels(const std::vector<ByteRange>& ranges)
{
    std::vector<ByteRange> outside;
    for (ByteRange rest : ranges) {
        // A level inside the range cuts off the part before it and moves the rest past its end.
        // With a level at 20 to 30, the range 10 to 50 gives 10 to 20 and goes on as 30 to 50.
        for (int n = 1; n <= kLevelCount && rest.length > 0; ++n) {
            const std::uint64_t start = LevelStart(n);
            const std::uint64_t end = start + kPackedLevelSize;
            if (end <= rest.offset || start >= rest.End())
                continue;
            if (start > rest.offset)
                outside.push_back({rest.offset, start - rest.offset});
            const std::uint64_t restEnd = rest.End();
            // A range that ends inside the level is left with length 0, which ends the loop and
            // adds nothing more.
            rest.offset = std::min(end, restEnd);
            rest.length = restEnd - rest.offset;
        }
        if (rest.length > 0)
            outside.push_back(rest);
    }
    return MergeRanges(std::move(outside));
}

} // namespace

LevelTouches LevelTouches::FromWrites(const std::vector<ByteRange>& sortedRanges)
{
    LevelTouches touches;
    for (int n = 1; n <= kLevelCount; ++n) {
        const std::uint64_t start = LevelStart(n);
        const std::uint64_t end = start + kPackedLevelSize;
        // Finds the first range that ends after the level's start. The search needs ranges that
        // are sorted and do not overlap, so that their ends rise too.
        auto it = std::lower_bound(sortedRanges.begin(), sortedRanges.end(), start,
                                   [](const ByteRange& r, std::uint64_t offset) { return r.End() <= offset; });
        for (; it != sortedRanges.end() && it->offset < end; ++it) {
            const std::uint64_t from = std::max(it->offset, start);
            const std::uint64_t to = std::min(it->End(), end);
            for (std::uint64_t b = from; b < to; ++b) {
                // Two cells share a byte: byte 3 of a level holds cells 6 and 7.
                touches.m_cells[std::size_t(n)].set(2 * std::size_t(b - start));
                touches.m_cells[std::size_t(n)].set(2 * std::size_t(b - start) + 1);
            }
        }
    }
    touches.m_outside = OutsideLevels(sortedRanges);
    return touches;
}

LevelTouches LevelTouches::FromChange(std::span<const std::uint8_t> before, std::span<const std::uint8_t> after)
{
    LevelTouches touches;
    std::vector<ByteRange> differing;
    const std::size_t common = std::min(before.size(), after.size());
    for (std::size_t i = 0; i < common; ++i) {
        if (before[i] == after[i])
            continue;
        // A byte right after the last run lengthens it, so differing bytes 5, 6 and 7 become one
        // range.
        if (!differing.empty() && differing.back().End() == i)
            ++differing.back().length;
        else
            differing.push_back({i, 1});
    }
    if (before.size() != after.size())
        differing.push_back({common, std::max(before.size(), after.size()) - common});

    for (int n = 1; n <= kLevelCount; ++n) {
        const std::size_t start = std::size_t(LevelStart(n));
        for (std::size_t j = 0; j < std::size_t(kPackedLevelSize); ++j) {
            const std::size_t at = start + j;
            // Past the shorter file there is nothing to compare; where both files lack the byte,
            // its cells stay clear.
            if (at >= common) {
                if (at < std::max(before.size(), after.size()))
                    touches.m_cells[std::size_t(n)].set(2 * j).set(2 * j + 1); // exists in one file only
                continue;
            }
            const std::uint8_t changed = before[at] ^ after[at];
            if (changed & 0xF0)
                touches.m_cells[std::size_t(n)].set(2 * j); // upper four bits: the even cell
            if (changed & 0x0F)
                touches.m_cells[std::size_t(n)].set(2 * j + 1);
        }
    }
    touches.m_outside = OutsideLevels(MergeRanges(std::move(differing)));
    return touches;
}

bool LevelTouches::AnyLevel() const
{
    // Levels count from 1, so entry 0 is passed over.
    return std::any_of(m_cells.begin() + 1, m_cells.end(), [](const Cells& c) { return c.any(); });
}

std::uint64_t LevelTouches::OutsideBytes() const
{
    std::uint64_t total = 0;
    for (const ByteRange& r : m_outside)
        total += r.length;
    return total;
}

std::vector<std::uint8_t> KeepLevelChangesOnly(std::span<const std::uint8_t> original,
                                               std::span<const std::uint8_t> modified)
{
    std::vector<std::uint8_t> result(original.begin(), original.end());
    for (int n = 1; n <= kLevelCount; ++n) {
        const std::size_t start = std::size_t(LevelStart(n));
        // A level cut short by the end of either file is copied only as far as both reach; the
        // result keeps the original's size.
        const std::size_t end = std::min({start + std::size_t(kPackedLevelSize), original.size(), modified.size()});
        if (start < end)
            std::copy(modified.begin() + std::ptrdiff_t(start), modified.begin() + std::ptrdiff_t(end),
                      result.begin() + std::ptrdiff_t(start));
    }
    return result;
}

} // namespace zunk
