#pragma once

#include <cstdint>
#include <vector>

#include <QString>

#include "formats/ByteRange.h"
#include "formats/LevelTouches.h"

namespace zunk::cli {

// The text the patch commands print about what a patch reaches.
class PatchReport {
public:
    // At most this many byte ranges are listed one by one; the rest are summed up in one line.
    static constexpr std::size_t kListedRanges = 20;

    // "  level 5: 3 cells" and, under it, the cells row by row: "    row 3: columns 7-8, 12".
    // "  no level" when none is reached.
    static QString Levels(const LevelTouches& touches);
    // "0x10-0x1F (16 bytes)" or "0x20 (1 byte)" per range, each line after `indent`.
    static QString Ranges(const std::vector<ByteRange>& ranges, const QString& indent);
    static QString Hex(std::uint64_t value);
    static QString Crc(std::uint32_t crc);
};

} // namespace zunk::cli
