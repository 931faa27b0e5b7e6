/*
 * Compares two ROM files and sorts their differences into cells of the requested levels and bytes
 * outside all levels; a difference in a level not asked for appears in neither. The constructor
 * first settles, from the sizes alone, what each file holds of each level. Both forms of Between
 * then pass the shared bytes to Compare in rising order and finish with AddTail, because the tally
 * of outside ranges needs them in order of offset.
 */
#include "formats/RomChange.h"

#include <algorithm>
#include <array>
#include <memory>
#include <numeric>

#include "formats/DifferingRuns.h"
#include "formats/LevelArea.h"

namespace zunk {

namespace {

// Large enough that a read costs little beside its bytes, small enough that both blocks stay in
// the processor's cache while they are compared.
constexpr std::size_t kBlockSize = std::size_t(256) << 10;
// So the first block holds every level, and a level's cells are compared in one piece.
static_assert(level_area::kEnd <= kBlockSize);

constexpr std::array<int, kLevelCount> kAllLevels = [] {
    std::array<int, kLevelCount> levels{};
    std::iota(levels.begin(), levels.end(), 1);
    return levels;
}();

// Cells are numbered row by row: with 28 columns, index 29 is row 1, column 1.
RomChange::Cell CellOf(std::size_t index, int from, int to)
{
    return {std::uint8_t(index / kColumns), std::uint8_t(index % kColumns), std::uint8_t(from), std::uint8_t(to)};
}

} // namespace

RomChange::RomChange(std::uint64_t firstSize, std::uint64_t secondSize, std::span<const int> levels)
    : m_firstSize(firstSize), m_secondSize(secondSize)
{
    const std::uint64_t common = std::min(firstSize, secondSize);
    const std::uint64_t longest = std::max(firstSize, secondSize);
    m_levels.reserve(levels.size());
    for (int level : levels) {
        const std::uint64_t start = std::uint64_t(LevelOffset(level));
        const std::uint64_t end = start + kPackedLevelSize;
        LevelChange change;
        change.level = level;
        change.inFirst = end <= firstSize;
        change.inSecond = end <= secondSize;
        // The part of the level between the two file ends: for a level at 100 to 436 and files of
        // 200 and 300 bytes, it is 100 bytes from 200. If both files hold the whole level, from is
        // not below to and the range stays empty.
        const std::uint64_t from = std::max(start, common);
        const std::uint64_t to = std::min(end, longest);
        if (from < to)
            change.oneFileOnly = {from, to - from};
        m_levels.push_back(std::move(change));
    }
}

RomChange RomChange::Between(ByteSource& first, ByteSource& second, std::span<const int> levels)
{
    RomChange change(first.Size(), second.Size(), levels);
    const std::uint64_t common = std::min(change.m_firstSize, change.m_secondSize);
    // Both blocks, 512 KiB together, lie in one heap allocation, as they could overflow a small
    // stack.
    const auto blocks = std::make_unique<std::array<std::uint8_t, 2 * kBlockSize>>();
    const std::span<std::uint8_t> a(blocks->data(), kBlockSize);
    const std::span<std::uint8_t> b(blocks->data() + kBlockSize, kBlockSize);
    for (std::uint64_t at = 0; at < common; at += kBlockSize) {
        // The last block is cut to what both files still have, so no read goes past the end of the
        // shorter one.
        const auto size = static_cast<std::size_t>(std::min<std::uint64_t>(kBlockSize, common - at));
        first.Read(at, a.first(size));
        second.Read(at, b.first(size));
        change.Compare(a.data(), b.data(), size, at);
    }
    change.AddTail();
    return change;
}

RomChange RomChange::Between(std::span<const std::uint8_t> first, std::span<const std::uint8_t> second,
                             std::span<const int> levels)
{
    RomChange change(first.size(), second.size(), levels);
    change.Compare(first.data(), second.data(), std::min(first.size(), second.size()), 0);
    change.AddTail();
    return change;
}

std::span<const int> RomChange::AllLevels()
{
    return kAllLevels;
}

void RomChange::Compare(const std::uint8_t* a, const std::uint8_t* b, std::size_t n, std::uint64_t at)
{
    if (at == 0)
        CompareLevels(a, b, n);
    // A run that crosses a block boundary arrives in two pieces, one ending and one starting at
    // 262144, say; the tally joins them because they touch.
    ForEachDifferingRun(a, b, n, at, [this](std::uint64_t offset, std::uint64_t length) {
        AddOutside(ByteRange{offset, length});
    });
}

void RomChange::CompareLevels(const std::uint8_t* a, const std::uint8_t* b, std::size_t n)
{
    for (LevelChange& level : m_levels) {
        const std::size_t start = std::size_t(LevelOffset(level.level));
        // If a file ends inside the level, only the shared part is compared; the constructor has
        // already put the rest in oneFileOnly.
        const std::size_t end = std::min(start + std::size_t(kPackedLevelSize), n);
        if (start >= end)
            continue;
        // The base is 0 here, so offsets count from the level's start and j leads straight to the
        // cell index.
        ForEachDifferingRun(a + start, b + start, end - start, 0, [&](std::uint64_t offset, std::uint64_t length) {
            for (std::size_t j = std::size_t(offset); j < std::size_t(offset + length); ++j) {
                const int x = a[start + j];
                const int y = b[start + j];
                // The upper four bits are the even cell, the lower four the odd one.
                if ((x ^ y) & 0xF0)
                    level.cells.push_back(CellOf(2 * j, x >> 4, y >> 4));
                // 0x3A against 0x3B differs only here: an odd cell going from 10 to 11.
                if ((x ^ y) & 0x0F)
                    level.cells.push_back(CellOf(2 * j + 1, x & 0x0F, y & 0x0F));
            }
        });
    }
}

void RomChange::AddTail()
{
    // Bytes one file has and the other lacks differ too, whatever they hold.
    const std::uint64_t common = std::min(m_firstSize, m_secondSize);
    const std::uint64_t longest = std::max(m_firstSize, m_secondSize);
    if (common < longest)
        AddOutside(ByteRange{common, longest - common});
}

void RomChange::AddOutside(ByteRange range)
{
    // Differing bytes inside levels drop out here; those of requested levels are already recorded
    // in m_levels.
    ForEachPartOutsideLevels(range, [this](ByteRange part) { m_outside.Add(part); });
}

} // namespace zunk
