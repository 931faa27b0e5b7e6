#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <QString>

#include "formats/ByteRange.h"
#include "formats/RangeTally.h"
#include "formats/patch/LevelTouches.h"

namespace zunk::cli {

// The text the patch commands print about what a patch reaches.
class PatchReport {
public:
    // "  level 5: 3 cells" and, under it, the cells row by row: "    row 3: columns 7-8, 12".
    // "  no level" when none is reached.
    static QString Levels(const LevelTouches& touches);
    // "0x00000010-0x0000001F (16 bytes)" or "0x00000020 (1 byte)" per listed range, each line
    // after `indent`, then "and 5 more ranges (9 bytes)" for those only counted: diff's and
    // patch's one form.
    static QString Ranges(const RangeTally& ranges, const QString& indent);
    // The same lines as UTF-8, for diff's report, which is written without Qt's strings.
    static std::string RangeLines(const RangeTally& ranges, std::string_view indent);
    // What apply and info both say of an IPS patch whose records reach past the ROM's end:
    // "its records reach past the end of game.nes (1000 bytes), so the result grows to ...".
    static QString Growth(const QString& romName, std::uint64_t romSize, std::uint64_t resultSize);
};

} // namespace zunk::cli
