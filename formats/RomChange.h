#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "formats/ByteRange.h"
#include "formats/ByteSource.h"
#include "formats/RangeTally.h"

namespace zunk {

// What differs between two ROM files, found in one walk over both: for each level asked for, the
// cells that differ in the bytes both files hold, with their codes, and the part of the level that
// only the longer file holds; the bytes outside all 112 levels (which the editor and zunk-cli never
// write) that differ or that one file lacks, of which only the first ranges are kept; and both
// sizes. diff reports it; the patch commands count the cells a patch changes from it.
class RomChange {
public:
    struct Cell {
        std::uint8_t row = 0; // rows and columns count from 0
        std::uint8_t column = 0;
        std::uint8_t from = 0; // code in the first file
        std::uint8_t to = 0;   // code in the second
    };
    struct LevelChange {
        int level = 0;
        bool inFirst = false; // all of the level's bytes lie inside the first file
        bool inSecond = false;
        std::vector<Cell> cells; // those that differ in the bytes both files hold, row by row
        ByteRange oneFileOnly;   // the level's bytes the longer file holds and the shorter lacks
    };

    // Reads both files once, in order, a block of each at a time: memory stays the same whatever
    // their size. Errors of the sources pass through. The levels come out in the order given.
    static RomChange Between(ByteSource& first, ByteSource& second, std::span<const int> levels);
    // The same of two files already in memory, read where they lie.
    static RomChange Between(std::span<const std::uint8_t> first, std::span<const std::uint8_t> second,
                             std::span<const int> levels);
    // 1 to 112.
    static std::span<const int> AllLevels();

    const std::vector<LevelChange>& Levels() const { return m_levels; }
    const RangeTally& Outside() const { return m_outside; }
    std::uint64_t FirstSize() const { return m_firstSize; }
    std::uint64_t SecondSize() const { return m_secondSize; }

private:
    RomChange(std::uint64_t firstSize, std::uint64_t secondSize, std::span<const int> levels);
    // Bytes [at, at + n) of both files, which both hold; blocks come in order, and the first, at
    // 0, holds every level's bytes that both files hold.
    void Compare(const std::uint8_t* a, const std::uint8_t* b, std::size_t n, std::uint64_t at);
    void CompareLevels(const std::uint8_t* a, const std::uint8_t* b, std::size_t n);
    // The bytes past the end of the shorter file.
    void AddTail();
    void AddOutside(ByteRange range);

    std::vector<LevelChange> m_levels;
    RangeTally m_outside;
    std::uint64_t m_firstSize = 0;
    std::uint64_t m_secondSize = 0;
};

} // namespace zunk
