#pragma once

#include <cstdint>
#include <vector>

namespace zunk {

// A run of bytes of a file: [offset, offset + length).
struct ByteRange {
    std::uint64_t offset = 0;
    std::uint64_t length = 0;

    constexpr std::uint64_t End() const { return offset + length; }
    friend bool operator==(const ByteRange&, const ByteRange&) = default;
};

// Sorts the ranges and joins those that overlap or touch.
std::vector<ByteRange> MergeRanges(std::vector<ByteRange> ranges);

} // namespace zunk
