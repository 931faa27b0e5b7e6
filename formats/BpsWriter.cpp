#include "formats/BpsWriter.h"

#include <algorithm>
#include <array>
#include <string>

#include "formats/BpsNumber.h"
#include "formats/BpsPatch.h"
#include "formats/Crc32.h"
#include "formats/PatchError.h"
#include "formats/PatchLimits.h"

namespace zunk {

namespace {

using Action = BpsPatch::Action;

// A copy this long is taken without looking for a longer one: the few bytes a longer one might
// save are not worth probing every candidate along a long run of equal bytes.
constexpr std::uint64_t kLongEnough = 1 << 16;

// Where a copy could come from: hash chains over 4-byte keys, newest position first. The links
// are kept for the last 4 Mi positions only, so memory stays bounded for the largest files; older
// positions are still found through the newest of their key.
class PositionTable {
public:
    static constexpr std::size_t kKeySize = 4;
    static constexpr std::size_t kWindow = std::size_t(1) << 22;
    static constexpr int kMaxProbes = 64;

    explicit PositionTable(std::size_t fileSize) : m_links(std::min(std::max<std::size_t>(fileSize, 1), kWindow), 0)
    {
        std::size_t buckets = 1024;
        while (buckets < fileSize && buckets < (std::size_t(1) << 20))
            buckets <<= 1;
        m_heads.assign(buckets, 0);
        m_mask = buckets - 1;
    }

    // Positions must come in increasing order.
    void Insert(std::span<const std::uint8_t> bytes, std::size_t position)
    {
        if (position + kKeySize > bytes.size())
            return;
        std::uint32_t& head = m_heads[Hash(bytes, position)];
        m_links[position % m_links.size()] = head;
        head = std::uint32_t(position + 1);
        m_newest = position;
    }

    // Calls visit(position) for the newest positions stored under the hash of bytes[at..at + 4),
    // until it returns false or the probes run out.
    template <typename Visit>
    void Find(std::span<const std::uint8_t> bytes, std::size_t at, Visit visit) const
    {
        if (at + kKeySize > bytes.size())
            return;
        std::uint32_t entry = m_heads[Hash(bytes, at)];
        for (int probe = 0; probe < kMaxProbes && entry != 0; ++probe) {
            const std::size_t position = entry - 1;
            if (!visit(position) || m_newest - position >= m_links.size())
                return; // a link further back may have been overwritten
            entry = m_links[position % m_links.size()];
            if (entry != 0 && entry - 1 >= position)
                return;
        }
    }

private:
    std::size_t Hash(std::span<const std::uint8_t> bytes, std::size_t at) const
    {
        const std::uint32_t key = std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8
                                  | std::uint32_t(bytes[at + 2]) << 16 | std::uint32_t(bytes[at + 3]) << 24;
        return (key * 2654435761u >> 8) & m_mask;
    }

    std::vector<std::uint32_t> m_heads;
    std::vector<std::uint32_t> m_links;
    std::size_t m_mask = 0;
    std::size_t m_newest = 0;
};

struct Candidate {
    Action action = Action::TargetRead;
    std::uint64_t length = 0;
    std::uint64_t from = 0;
    std::uint64_t cost = 0;

    // Patch bytes saved against sending the same bytes as TargetRead data.
    std::int64_t Gain() const { return std::int64_t(length) - std::int64_t(cost); }
};

std::uint64_t HeaderSize(Action action, std::uint64_t length)
{
    return bps::NumberSize((length - 1) << 2 | std::uint64_t(action));
}

// Chooses actions left to right: at each byte the copy that saves the most, taken when it saves
// more than breaking off the pending TargetRead costs, and put off by one byte when the copy
// starting at the next byte saves clearly more. No library writes BPS; this is our own encoder.
class Encoder {
public:
    Encoder(std::span<const std::uint8_t> source, std::span<const std::uint8_t> target, std::vector<std::uint8_t>& out)
        : m_source(source), m_target(target), m_out(out), m_sourceTable(source.size()), m_targetTable(target.size())
    {
        for (std::size_t p = 0; p < source.size(); ++p)
            m_sourceTable.Insert(source, p);
    }

    void Run()
    {
        std::size_t i = 0;
        while (i < m_target.size()) {
            const Candidate best = BestAt(i);
            if (Worth(best, i) && !BetterOneLater(best, i)) {
                FlushLiteral(i);
                Emit(best);
                Advance(i, best.length);
            } else {
                Advance(i, 1);
                ++m_literalLength;
            }
        }
        FlushLiteral(i);
    }

private:
    // What a copy saves against sending its bytes as data: a copy after nothing pending also spares
    // a TargetRead header; one that breaks off a pending TargetRead costs a header for the data
    // after it, unless a copy (or the end) comes next.
    bool Worth(const Candidate& copy, std::size_t i) const
    {
        const std::int64_t saving = copy.Gain() + (m_literalLength > 0 ? 0 : 1);
        if (saving != 1)
            return saving > 1;
        const std::size_t after = i + copy.length;
        return after == m_target.size() || BestAt(after).Gain() >= 1;
    }

    // Whether the copy starting one byte later saves more than sending this byte as data costs.
    bool BetterOneLater(const Candidate& copy, std::size_t i) const
    {
        if (i + 1 >= m_target.size())
            return false;
        const std::int64_t delay = m_literalLength > 0 ? 1 : 2;
        return BestAt(i + 1).Gain() > copy.Gain() + delay;
    }

    Candidate BestAt(std::size_t i) const
    {
        Candidate best{Action::TargetRead, 0, 0, 1}; // nothing: worse than any copy
        // False once a copy reaches far enough that looking further is not worth it.
        auto consider = [&best](Action action, std::uint64_t length, std::uint64_t from, std::uint64_t offsetCost) {
            if (length == 0)
                return true;
            Candidate c{action, length, from, HeaderSize(action, length) + offsetCost};
            if (c.Gain() > best.Gain())
                best = c;
            return best.length < kLongEnough;
        };
        if (i < m_source.size())
            consider(Action::SourceRead, MatchLength(m_source, i, i), i, 0);
        auto sourceCopy = [&](std::size_t p) {
            return consider(Action::SourceCopy, MatchLength(m_source, p, i), p,
                            bps::NumberSize(bps::EncodeDelta(std::int64_t(p) - m_sourceRelative)));
        };
        auto targetCopy = [&](std::size_t p) {
            return p >= i
                   || consider(Action::TargetCopy, MatchLength(m_target, p, i), p,
                               bps::NumberSize(bps::EncodeDelta(std::int64_t(p) - m_targetRelative)));
        };
        if (std::size_t(m_sourceRelative) < m_source.size())
            sourceCopy(std::size_t(m_sourceRelative));
        m_sourceTable.Find(m_target, i, sourceCopy);
        if (i > 0)
            targetCopy(i - 1); // a run of one value
        targetCopy(std::size_t(m_targetRelative));
        m_targetTable.Find(m_target, i, targetCopy);
        return best;
    }

    // How many bytes from `from` in `bytes` equal the target's from `at`.
    std::uint64_t MatchLength(std::span<const std::uint8_t> bytes, std::size_t from, std::size_t at) const
    {
        const std::size_t limit = std::min(bytes.size() - from, m_target.size() - at);
        std::size_t length = 0;
        while (length < limit && bytes[from + length] == m_target[at + length])
            ++length;
        return length;
    }

    void Advance(std::size_t& i, std::uint64_t length)
    {
        for (std::uint64_t k = 0; k < length; ++k)
            m_targetTable.Insert(m_target, i + k);
        i += length;
    }

    void FlushLiteral(std::size_t end)
    {
        if (m_literalLength == 0)
            return;
        bps::PutNumber(m_out, (m_literalLength - 1) << 2 | std::uint64_t(Action::TargetRead));
        m_out.insert(m_out.end(), m_target.begin() + std::ptrdiff_t(end - m_literalLength),
                     m_target.begin() + std::ptrdiff_t(end));
        m_literalLength = 0;
    }

    void Emit(const Candidate& c)
    {
        bps::PutNumber(m_out, (c.length - 1) << 2 | std::uint64_t(c.action));
        if (c.action == Action::SourceCopy || c.action == Action::TargetCopy) {
            std::int64_t& relative = c.action == Action::SourceCopy ? m_sourceRelative : m_targetRelative;
            bps::PutNumber(m_out, bps::EncodeDelta(std::int64_t(c.from) - relative));
            relative = std::int64_t(c.from + c.length);
        }
    }

    std::span<const std::uint8_t> m_source;
    std::span<const std::uint8_t> m_target;
    std::vector<std::uint8_t>& m_out;
    PositionTable m_sourceTable;
    PositionTable m_targetTable;
    std::int64_t m_sourceRelative = 0;
    std::int64_t m_targetRelative = 0;
    std::uint64_t m_literalLength = 0;
};

void Put32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(std::uint8_t(value >> shift));
}

} // namespace

std::vector<std::uint8_t> BpsWriter::Create(std::span<const std::uint8_t> source, std::span<const std::uint8_t> target,
                                            std::string_view metadata)
{
    for (const auto& [what, size] :
         {std::pair{"the original", source.size()}, std::pair{"the modified file", target.size()}})
        if (size > kMaxPatchedFileSize)
            throw PatchError(std::string(what) + " has " + std::to_string(size)
                             + " bytes; files over 64 MiB are refused");

    std::vector<std::uint8_t> out = {'B', 'P', 'S', '1'};
    bps::PutNumber(out, source.size());
    bps::PutNumber(out, target.size());
    bps::PutNumber(out, metadata.size());
    out.insert(out.end(), metadata.begin(), metadata.end());
    Encoder(source, target, out).Run();
    Put32(out, Crc32(source));
    Put32(out, Crc32(target));
    Put32(out, Crc32(out));
    return out;
}

} // namespace zunk
