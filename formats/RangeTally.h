#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/ByteRange.h"

namespace zunk {

// Byte ranges met in increasing order, of which only the first few are kept one by one and all
// are counted: two files that differ in every other byte have millions of ranges, and a report
// that lists them all says no more than their number. A range that touches the one before is
// joined to it.
class RangeTally {
public:
    explicit RangeTally(std::size_t listed) : m_limit(listed) {}

    // The range must not start before the end of the last one added.
    void Add(ByteRange range)
    {
        if (range.length == 0)
            return;
        m_bytes += range.length;
        if (m_count > 0 && range.offset == m_end) {
            m_end = range.End();
            if (m_lastListed) {
                m_listed.back().length += range.length;
                m_listedBytes += range.length;
            }
            return;
        }
        ++m_count;
        m_end = range.End();
        m_lastListed = m_listed.size() < m_limit;
        if (m_lastListed) {
            m_listed.push_back(range);
            m_listedBytes += range.length;
        }
    }

    bool Empty() const { return m_count == 0; }
    // The first ranges, at most the number given to the constructor.
    const std::vector<ByteRange>& Listed() const { return m_listed; }
    // All ranges and all their bytes, listed or not.
    std::uint64_t Count() const { return m_count; }
    std::uint64_t Bytes() const { return m_bytes; }
    std::uint64_t UnlistedCount() const { return m_count - m_listed.size(); }
    std::uint64_t UnlistedBytes() const { return m_bytes - m_listedBytes; }

private:
    std::size_t m_limit;
    std::vector<ByteRange> m_listed;
    std::uint64_t m_count = 0;
    std::uint64_t m_bytes = 0;
    std::uint64_t m_listedBytes = 0;
    std::uint64_t m_end = 0;
    bool m_lastListed = false;
};

} // namespace zunk
