#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/ByteRange.h"

namespace zunk {

// Byte ranges met in increasing order, of which only the first few are kept one by one and all
// are counted: two files that differ in every other byte have millions of ranges, and a report
// that lists them all says no more than their number.
class RangeTally {
public:
    // How many ranges a report lists one by one (diff, patch): past them it gives their number
    // and size.
    static constexpr std::size_t kReportedRanges = 1000;

    explicit RangeTally(std::size_t listed = kReportedRanges) : m_limit(listed) {}

    // Ranges come in order of their offsets; one that overlaps or touches the last is joined to it.
    void Add(ByteRange range)
    {
        if (range.length == 0)
            return;
        if (m_count > 0 && range.offset <= m_end) {
            if (range.End() <= m_end)
                return;
            const std::uint64_t more = range.End() - m_end;
            m_bytes += more;
            m_end = range.End();
            if (m_lastListed) {
                m_listed.back().length += more;
                m_listedBytes += more;
            }
            return;
        }
        m_bytes += range.length;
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
