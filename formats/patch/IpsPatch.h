#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "formats/ByteRange.h"

namespace zunk {

// An IPS patch, read and checked whole: "PATCH", records of a 3-byte offset and a 2-byte size
// (size 0: a run of one value, with its own 2-byte length), "EOF", and optionally the 3-byte
// size the result is cut to. Parse throws PatchError for anything else.
class IpsPatch {
public:
    struct Record {
        std::uint32_t offset = 0;
        std::uint32_t length = 0; // bytes written
        bool rle = false;         // one value repeated, or bytes from the patch
        std::uint8_t value = 0;   // the repeated value
        std::size_t dataAt = 0;   // where the bytes lie in the patch
        std::size_t at = 0;       // where the record starts in the patch
    };

    static IpsPatch Parse(std::span<const std::uint8_t> patch);

    void ForEachRecord(const std::function<void(const Record&)>& visit) const;
    std::size_t RecordCount() const { return m_recordCount; }
    std::size_t RunCount() const { return m_runCount; }
    // The size the result is cut to, when the patch says so.
    std::optional<std::uint32_t> TruncatedSize() const { return m_truncatedSize; }
    // The end of the furthest record: a file shorter than this grows.
    std::uint64_t ReachedSize() const { return m_reachedSize; }
    // Every byte the records write, joined into runs, in order, one at a time: records may come
    // in any order and overlap, and a patch of millions of them needs no list of them.
    void ForEachWrittenRange(const std::function<void(const ByteRange&)>& visit) const;
    std::vector<ByteRange> WrittenRanges() const;

    // The patched file: the source grown to the furthest record (with zeros), the records written
    // in order, then cut to the truncation size. Throws PatchError when that size lies beyond the
    // end of the result.
    std::vector<std::uint8_t> Apply(std::span<const std::uint8_t> source) const;

private:
    std::vector<std::uint8_t> m_bytes;
    std::size_t m_recordCount = 0;
    std::size_t m_runCount = 0;
    std::uint64_t m_reachedSize = 0;
    std::optional<std::uint32_t> m_truncatedSize;
};

} // namespace zunk
