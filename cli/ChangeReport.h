#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <QString>

#include "formats/ByteRange.h"
#include "formats/RangeTally.h"
#include "formats/patch/LevelTouches.h"

namespace zunk::cli {

// The text diff and the patch commands print about a change of a ROM: the cells it reaches and
// the ranges outside the levels.
class ChangeReport {
public:
    // "  level 5: 3 cells" and, under it, the cells row by row: "    row 3: columns 7-8, 12".
    // "  no level" when none is reached. The patch commands' form: diff lists each cell with its
    // codes instead. `counted`, when given, follows the count: "3 cells written".
    static QString Levels(const LevelTouches& touches, const QString& counted = {});
    // "0x00000010-0x0000001F (16 bytes)" or "0x00000020 (1 byte)" per listed range, each line
    // after `indent`, then "and 5 more ranges (9 bytes)" for those only counted: diff's and
    // patch's one form.
    static QString Ranges(const RangeTally& ranges, const QString& indent);
    // The same lines as UTF-8, for diff's report, which is written without Qt's strings.
    static std::string RangeLines(const RangeTally& ranges, std::string_view indent);
};

} // namespace zunk::cli
