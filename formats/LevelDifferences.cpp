/*
 * Compares two ROM files in two passes. The chosen levels are unpacked and compared cell by cell,
 * then the bytes both files have are compared block by block, keeping what lies outside the
 * levels. Both passes fill the same LevelDifferences.
 */
#include "formats/LevelDifferences.h"

#include <algorithm>
#include <array>
#include <memory>

#include "formats/DifferingRuns.h"
#include "formats/Level.h"
#include "formats/LevelArea.h"

namespace zunk {

namespace {

// Large enough that a read costs little beside its bytes, small enough that both blocks stay in
// the processor's cache while they are compared.
constexpr std::size_t kBlockSize = std::size_t(256) << 10;

// A level counts as held only when its last byte is inside the file, which keeps LevelOf from
// reading past the end.
bool Holds(const ByteSource& file, int level)
{
    return static_cast<std::uint64_t>(LevelOffset(level)) + kPackedLevelSize <= file.Size();
}

Level LevelOf(ByteSource& file, int level)
{
    Level::Packed packed{};
    file.Read(static_cast<std::uint64_t>(LevelOffset(level)), packed);
    return Level::FromPacked(level, packed);
}

void CompareLevels(ByteSource& first, ByteSource& second, const std::vector<int>& levels, LevelDifferences& d)
{
    for (int level : levels) {
        const bool inFirst = Holds(first, level);
        const bool inSecond = Holds(second, level);
        // A level missing from either file is filed under the one that has it, or under neither,
        // and its cells are not compared.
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
                // The narrowing loses nothing: rows stay below 24, columns below 28 and codes
                // below 16.
                d.cells.push_back({std::uint8_t(level), std::uint8_t(row), std::uint8_t(column),
                                   std::uint8_t(a.Cell(row, column)), std::uint8_t(b.Cell(row, column))});
                ++count;
            }
        }
        if (count > 0)
            d.counts.push_back({level, count});
    }
}

} // namespace

LevelDifferences LevelDifferences::Compare(ByteSource& first, ByteSource& second, const std::vector<int>& levels)
{
    LevelDifferences d;
    d.firstSize = first.Size();
    d.secondSize = second.Size();
    CompareLevels(first, second, levels, d);

    // Cuts the parts inside levels out of a differing run. This covers all levels, so a difference
    // in a level that was not chosen is not reported here either.
    auto outside = [&d](std::uint64_t offset, std::uint64_t length) {
        ForEachPartOutsideLevels(ByteRange{offset, length}, [&d](ByteRange part) { d.outside.Add(part); });
    };
    const std::uint64_t common = std::min(d.firstSize, d.secondSize);
    // One heap allocation holds both blocks, as 512 KiB is a lot to put on the stack.
    const auto blocks = std::make_unique<std::array<std::uint8_t, 2 * kBlockSize>>();
    const std::span<std::uint8_t> a(blocks->data(), kBlockSize);
    const std::span<std::uint8_t> b(blocks->data() + kBlockSize, kBlockSize);
    for (std::uint64_t at = 0; at < common; at += kBlockSize) {
        // The last block may be short: 600 KiB in common are read as 256, 256 and 88 KiB.
        const auto size = static_cast<std::size_t>(std::min<std::uint64_t>(kBlockSize, common - at));
        first.Read(at, a.first(size));
        second.Read(at, b.first(size));
        // A run that crosses a block border arrives as two touching pieces, because each block is
        // searched on its own.
        ForEachDifferingRun(a.data(), b.data(), size, at, outside);
    }
    // Bytes one file has and the other lacks differ too, whatever they hold.
    if (common < std::max(d.firstSize, d.secondSize))
        outside(common, std::max(d.firstSize, d.secondSize) - common);
    return d;
}

} // namespace zunk
