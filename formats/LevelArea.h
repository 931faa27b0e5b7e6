#pragma once

#include <algorithm>
#include <cstdint>

#include "formats/ByteRange.h"
#include "level/LevelLayout.h"

namespace zunk {

// Where the 112 levels lie in a ROM: groups of 16 levels side by side, one group every 8 KiB after
// the header, so a range is split by a little arithmetic rather than by a look at every level.
namespace level_area {

inline constexpr int kGroups = (kLevelCount + kLevelsPerGroup - 1) / kLevelsPerGroup;

// The bytes group g (0-based) fills with levels.
inline constexpr ByteRange Group(int g)
{
    const int levels = std::min(kLevelsPerGroup, kLevelCount - g * kLevelsPerGroup);
    return {std::uint64_t(LevelOffset(g * kLevelsPerGroup + 1)), std::uint64_t(levels) * kPackedLevelSize};
}

// No level reaches this offset.
inline constexpr std::uint64_t kEnd = Group(kGroups - 1).End();

} // namespace level_area

// Calls part(piece) for each piece of `range` that lies outside every level, in order.
template <typename Part>
void ForEachPartOutsideLevels(ByteRange range, Part&& part)
{
    std::uint64_t at = range.offset;
    const std::uint64_t end = range.End();
    if (at < level_area::kEnd) {
        for (int g = 0; g < level_area::kGroups && at < end; ++g) {
            const ByteRange group = level_area::Group(g);
            if (group.End() <= at)
                continue;
            if (group.offset >= end)
                break;
            if (group.offset > at)
                part(ByteRange{at, group.offset - at});
            at = std::min(end, group.End());
        }
    }
    if (at < end)
        part(ByteRange{at, end - at});
}

} // namespace zunk
