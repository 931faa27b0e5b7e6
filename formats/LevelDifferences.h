#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/ByteSource.h"
#include "formats/RangeTally.h"

namespace zunk {

// What differs between two ROM files: the cells of the chosen levels, all of them, and the bytes
// outside all 112 levels (which the editor and zunk-cli never write), of which only the first
// ranges are kept. Rows and columns count from 0.
struct LevelDifferences {
    struct Cell {
        std::uint8_t level = 0;
        std::uint8_t row = 0;
        std::uint8_t column = 0;
        std::uint8_t from = 0; // code in the first file
        std::uint8_t to = 0;   // code in the second
    };
    struct Count {
        int level = 0;
        int cells = 0;
    };

    std::vector<Cell> cells;      // level by level, row by row
    std::vector<Count> counts;    // levels with at least one cell that differs
    std::vector<int> onlyInFirst; // chosen levels that lie wholly inside the first file only
    std::vector<int> onlyInSecond;
    std::vector<int> inNeither; // chosen levels outside both files
    RangeTally outside;         // bytes outside all levels that differ, or that one file lacks
    std::uint64_t firstSize = 0;
    std::uint64_t secondSize = 0;

    bool Any() const
    {
        return !cells.empty() || !onlyInFirst.empty() || !onlyInSecond.empty() || !outside.Empty()
               || firstSize != secondSize;
    }

    // Reads both files once, in order, a block of each at a time: memory stays the same whatever
    // their size. Errors of the sources pass through.
    static LevelDifferences Compare(ByteSource& first, ByteSource& second, const std::vector<int>& levels);
};

} // namespace zunk
