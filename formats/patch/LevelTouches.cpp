#include "formats/patch/LevelTouches.h"

#include <algorithm>

#include "formats/DifferingRuns.h"
#include "formats/LevelArea.h"

namespace zunk {

namespace {

std::uint64_t LevelStart(int n)
{
    return std::uint64_t(LevelOffset(n));
}

} // namespace

void LevelTouches::AddWritten(ByteRange range)
{
    if (range.length == 0)
        return;
    if (range.offset < level_area::kEnd) {
        for (int n = 1; n <= kLevelCount; ++n) {
            const std::uint64_t start = LevelStart(n);
            const std::uint64_t end = start + kPackedLevelSize;
            if (end <= range.offset)
                continue;
            if (start >= range.End())
                break;
            for (std::uint64_t b = std::max(range.offset, start); b < std::min(range.End(), end); ++b)
                m_cells[std::size_t(n)].set(2 * std::size_t(b - start)).set(2 * std::size_t(b - start) + 1);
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

LevelTouches LevelTouches::FromChange(std::span<const std::uint8_t> before, std::span<const std::uint8_t> after)
{
    LevelTouches touches;
    const std::size_t common = std::min(before.size(), after.size());
    const std::size_t longest = std::max(before.size(), after.size());
    for (int n = 1; n <= kLevelCount; ++n) {
        const std::size_t start = std::size_t(LevelStart(n));
        for (std::size_t j = 0; j < std::size_t(kPackedLevelSize); ++j) {
            const std::size_t at = start + j;
            if (at >= common) {
                if (at < longest)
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
    auto outside = [&touches](std::uint64_t offset, std::uint64_t length) {
        ForEachPartOutsideLevels(ByteRange{offset, length},
                                 [&touches](ByteRange part) { touches.m_outside.Add(part); });
    };
    ForEachDifferingRun(before.data(), after.data(), common, 0, outside);
    if (common < longest)
        outside(common, longest - common);
    return touches;
}

bool LevelTouches::AnyLevel() const
{
    return std::any_of(m_cells.begin() + 1, m_cells.end(), [](const Cells& c) { return c.any(); });
}

std::vector<std::uint8_t> KeepLevelChangesOnly(std::span<const std::uint8_t> original,
                                               std::span<const std::uint8_t> modified)
{
    std::vector<std::uint8_t> result(original.begin(), original.end());
    for (int n = 1; n <= kLevelCount; ++n) {
        const std::size_t start = std::size_t(LevelStart(n));
        const std::size_t end = std::min({start + std::size_t(kPackedLevelSize), original.size(), modified.size()});
        if (start < end)
            std::copy(modified.begin() + std::ptrdiff_t(start), modified.begin() + std::ptrdiff_t(end),
                      result.begin() + std::ptrdiff_t(start));
    }
    return result;
}

} // namespace zunk
