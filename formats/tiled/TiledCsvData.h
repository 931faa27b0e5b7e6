#pragma once

#include <cstdint>
#include <vector>

#include <QString>
#include <QStringView>

#include "formats/Level.h"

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

    // Reads exactly 672 unsigned 32-bit gids separated by commas; blanks and line breaks around
    // the values are allowed, and so is one comma after the last. On failure, `reason` and
    // `where` say what is wrong and at which value.
    static bool Parse(QStringView text, std::vector<std::uint32_t>& gids, std::vector<Place>& places, QString& reason,
                      Place& where);
};

} // namespace zunk
