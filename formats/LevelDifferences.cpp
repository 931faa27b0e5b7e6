#include "formats/LevelDifferences.h"

#include <algorithm>

#include "formats/Level.h"

namespace zunk {

namespace {

bool Holds(std::span<const std::uint8_t> file, int level)
{
    return static_cast<std::uint64_t>(LevelOffset(level)) + kPackedLevelSize <= file.size();
}

Level LevelOf(std::span<const std::uint8_t> file, int level)
{
    return Level::FromPacked(level,
                             file.subspan(static_cast<std::size_t>(LevelOffset(level))).first<kPackedLevelSize>());
}

} // namespace

bool LevelDifferences::InAnyLevel(std::uint64_t offset)
{
    if (offset < static_cast<std::uint64_t>(kHeaderSize))
        return false;
    const std::uint64_t inside = offset - kHeaderSize;
    const std::uint64_t group = inside / kGroupStride;
    const std::uint64_t lastGroup = (kLevelCount - 1) / kLevelsPerGroup;
    return group <= lastGroup && inside % kGroupStride < std::uint64_t{kLevelsPerGroup} * kPackedLevelSize;
}

LevelDifferences LevelDifferences::Compare(std::span<const std::uint8_t> first, std::span<const std::uint8_t> second,
                                           const std::vector<int>& levels)
{
    LevelDifferences d;
    d.firstSize = first.size();
    d.secondSize = second.size();
    for (int level : levels) {
        const bool inFirst = Holds(first, level);
        const bool inSecond = Holds(second, level);
        if (!inFirst || !inSecond) {
            (inFirst ? d.onlyInFirst : inSecond ? d.onlyInSecond : d.inNeither).push_back(level);
            continue;
        }
        const Level a = LevelOf(first, level);
        const Level b = LevelOf(second, level);
        int count = 0;
        for (int row = 0; row < kRows; ++row) {
            for (int column = 0; column < kColumns; ++column) {
                if (a.Cell(row, column) == b.Cell(row, column))
                    continue;
                d.cells.push_back({level, row, column, a.Cell(row, column), b.Cell(row, column)});
                ++count;
            }
        }
        if (count > 0)
            d.counts.push_back({level, count});
    }

    // Bytes one file has and the other lacks differ too.
    const std::size_t common = std::min(first.size(), second.size());
    const std::size_t longest = std::max(first.size(), second.size());
    ByteRange run;
    bool open = false;
    for (std::size_t offset = 0; offset < longest; ++offset) {
        const bool differs = offset >= common || first[offset] != second[offset];
        if (differs && !InAnyLevel(offset)) {
            ++d.outsideBytes;
            if (open && run.End() == offset) {
                ++run.length;
            } else {
                if (open)
                    d.outside.push_back(run);
                run = {offset, 1};
                open = true;
            }
        }
    }
    if (open)
        d.outside.push_back(run);
    return d;
}

} // namespace zunk
