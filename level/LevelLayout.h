#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "level/LevelGeometry.h"

// Where the levels lie in a ROM file, over the grid of LevelGeometry.h. Pure arithmetic: the
// editor's store fills its table from it, and the tools use it with any number of files open.
namespace zunk {

inline constexpr int kLevelCount = 112;
inline constexpr int kPackedLevelSize = kCellCount / 2; // 336
inline constexpr int kHeaderSize = 16;
inline constexpr int kLevelsPerGroup = 16;
inline constexpr int kGroupStride = 8192;

// Whether n names a level, 1..112, for any integer type (a parsed count may be unsigned).
constexpr bool IsLevelNumber(std::integral auto n)
{
    return std::cmp_greater_equal(n, 1) && std::cmp_less_equal(n, kLevelCount);
}

// How levels are numbered, in the words of every message about a number outside the range.
inline std::string LevelNumbering()
{
    return "levels are numbered 1 to " + std::to_string(kLevelCount);
}

// The offset of level n (1..112): groups of 16 levels back to back, one group every 8 KiB after
// the header.
constexpr std::int32_t LevelOffset(int n)
{
    return kHeaderSize + kGroupStride * ((n - 1) / kLevelsPerGroup) + kPackedLevelSize * ((n - 1) % kLevelsPerGroup);
}

// The level whose 336 bytes hold the byte at offset; none in the header, in the unused tail of a
// group's 8 KiB and past the last level.
constexpr std::optional<int> LevelAt(std::uint64_t offset)
{
    if (offset < std::uint64_t(kHeaderSize))
        return std::nullopt;
    const std::uint64_t data = offset - std::uint64_t(kHeaderSize);
    const std::uint64_t group = data / std::uint64_t(kGroupStride);
    const std::uint64_t inGroup = (data % std::uint64_t(kGroupStride)) / std::uint64_t(kPackedLevelSize);
    if (inGroup >= std::uint64_t(kLevelsPerGroup) || group >= std::uint64_t(kLevelCount))
        return std::nullopt;
    const std::uint64_t n = group * std::uint64_t(kLevelsPerGroup) + inGroup + 1;
    if (n > std::uint64_t(kLevelCount))
        return std::nullopt;
    return static_cast<int>(n);
}

} // namespace zunk
