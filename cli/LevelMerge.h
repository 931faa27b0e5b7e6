#pragma once

#include <vector>

#include "level/Level.h"

namespace zunk::cli {

// A cell both the ROM and the file changed from the base, to different codes.
struct CellConflict {
    int cell = 0; // row * 28 + column
    int base = 0;
    int rom = 0;
    int file = 0;
};

// What a three-way import makes of one level: per cell, the file's code where only the file
// changed it from the base, the ROM's where only the ROM did, and where both did to different
// codes a conflict, which keeps the ROM's code unless the file is to win.
struct LevelMerge {
    Level level;      // what the level becomes
    int fromFile = 0; // cells taken from the file, conflicts won by it not counted
    int keptRom = 0;  // cells the ROM changed since and the file did not: the ROM's code stays
    int bothSame = 0; // changed in both to the same code
    std::vector<CellConflict> conflicts;

    static LevelMerge Of(const Level& base, const Level& rom, const Level& file, bool fileWinsConflicts);
};

} // namespace zunk::cli
