#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "formats/ByteRange.h"

namespace zunk {

// What differs between two ROM files: the cells of the chosen levels, and the bytes outside all
// 112 levels (which the editor and zunk-cli never write). Rows and columns count from 0.
struct LevelDifferences {
    struct Cell {
        int level = 0;
        int row = 0;
        int column = 0;
        int from = 0; // code in the first file
        int to = 0;   // code in the second
    };
    struct Count {
        int level = 0;
        int cells = 0;
    };

    std::vector<Cell> cells;      // level by level, row by row
    std::vector<Count> counts;    // levels with at least one cell that differs
    std::vector<int> onlyInFirst; // chosen levels that lie wholly inside the first file only
    std::vector<int> onlyInSecond;
    std::vector<int> inNeither;     // chosen levels outside both files
    std::vector<ByteRange> outside; // bytes outside all levels that differ, or that one file lacks
    std::uint64_t outsideBytes = 0;
    std::uint64_t firstSize = 0;
    std::uint64_t secondSize = 0;

    bool Any() const
    {
        return !cells.empty() || !onlyInFirst.empty() || !onlyInSecond.empty() || outsideBytes > 0
               || firstSize != secondSize;
    }

    // True when the byte at this offset belongs to one of the 112 levels.
    static bool InAnyLevel(std::uint64_t offset);
    static LevelDifferences Compare(std::span<const std::uint8_t> first, std::span<const std::uint8_t> second,
                                    const std::vector<int>& levels);
};

} // namespace zunk
