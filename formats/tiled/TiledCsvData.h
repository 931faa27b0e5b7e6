#pragma once

#include <cstdint>
#include <vector>

#include <QString>
#include <QStringView>

#include "level/Level.h"

namespace zunk {

// A level's tile layer as comma-separated gids, the form Tiled writes by default.
class TiledCsvData {
public:
    // Where a value starts, counted from the start of the text: line breaks before it (0 on the
    // text's first line) and its 1-based column on its own line.
    struct Place {
        int lines = 0;
        int column = 1;
    };

    // The gids of 28 x 24 cells as Tiled writes them in TMX: one row per line, each row but the
    // last ending in a comma, with a line break before the first and after the last.
    static QString Text(const std::vector<std::uint32_t>& gids);

    // What is wrong with the text, and at which value.
    struct Fault {
        QString reason;
        Place where;
        int cell = -1; // when the count is right and this value is no tile number: its cell
    };

    // Reads exactly width x height unsigned 32-bit gids (a level's 28 x 24 unless told)
    // separated by commas; blanks and line breaks around the values are allowed, and so is one
    // comma after the last. On failure, `faults` says what is wrong, in the order of the text:
    // when the count is right, every value that is no tile number (read as gid 0, its cell named,
    // so that it can be told among the other bad cells; a level's worth of them at most); else
    // the first such value, then what stopped the reading, or when the count is off in a layer
    // written a row a line, each row of another length at its own line.
    static bool Parse(QStringView text, std::vector<std::uint32_t>& gids, std::vector<Place>& places,
                      std::vector<Fault>& faults, int width = kColumns, int height = kRows);
};

} // namespace zunk
