/*
 * Merges a level cell by cell, starting from a copy of the ROM's version, so that only cells where
 * the file's code prevails need writing.
 */
#include "cli/LevelMerge.h"

namespace zunk::cli {

LevelMerge LevelMerge::Of(const Level& base, const Level& rom, const Level& file, bool fileWinsConflicts)
{
    LevelMerge merge;
    merge.level = rom;
    const Level::Cells& b = base.AllCells();
    const Level::Cells& r = rom.AllCells();
    const Level::Cells& f = file.AllCells();
    Level::Cells& out = merge.level.AllCells();
    for (std::size_t i = 0; i < b.size(); ++i) {
        if (f[i] == b[i]) {
            merge.keptRom += r[i] != b[i] ? 1 : 0;
        } else if (r[i] == b[i]) {
            out[i] = f[i];
            ++merge.fromFile;
        } else if (r[i] == f[i]) {
            ++merge.bothSame;
        } else {
            // Recorded even when the file wins: base 1, ROM 2, file 3 is one conflict, and the
            // cell ends as 2 or 3.
            merge.conflicts.push_back({static_cast<int>(i), b[i], r[i], f[i]});
            if (fileWinsConflicts)
                out[i] = f[i];
        }
    }
    return merge;
}

} // namespace zunk::cli
