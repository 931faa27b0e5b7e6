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

// Where a copy of at least kKeySize bytes could come from: for each hash of 4 bytes, the last
// few positions it was seen at. Small and fixed, so a 64 MiB file costs the same memory as a
// small one; a missed match only makes the patch a little larger.
class PositionTable {
public:
    static constexpr std::size_t kKeySize = 4;
    static constexpr std::size_t kWays = 4;

    explicit PositionTable(std::size_t fileSize)
    {
        std::size_t buckets = 1024;
        while (buckets < fileSize / 2 && buckets < (std::size_t(1) << 20))
            buckets <<= 1;
        m_slots.assign(buckets * kWays, 0);
        m_mask = buckets - 1;
    }

    void Insert(std::span<const std::uint8_t> bytes, std::size_t position)
    {
        if (position + kKeySize > bytes.size())
            return;
        std::uint32_t* bucket = &m_slots[Hash(bytes, position) * kWays];
        std::copy_backward(bucket, bucket + kWays - 1, bucket + kWays);
        bucket[0] = std::uint32_t(position + 1);
    }

    // Calls visit(position) for each position stored under the hash of bytes[at..at + 4).
    template <typename Visit>
    void Find(std::span<const std::uint8_t> bytes, std::size_t at, Visit visit) const
    {
        if (at + kKeySize > bytes.size())
            return;
        const std::uint32_t* bucket = &m_slots[Hash(bytes, at) * kWays];
        for (std::size_t way = 0; way < kWays && bucket[way] != 0; ++way)
            visit(std::size_t(bucket[way] - 1));
    }

private:
    std::size_t Hash(std::span<const std::uint8_t> bytes, std::size_t at) const
    {
        const std::uint32_t key = std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8
            | std::uint32_t(bytes[at + 2]) << 16 | std::uint32_t(bytes[at + 3]) << 24;
        return (key * 2654435761u >> 8) & m_mask;
    }

    std::vector<std::uint32_t> m_slots;
    std::size_t m_mask = 0;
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
            // Breaking off a pending TargetRead costs the header of the next one.
            const bool pending = m_literalLength > 0;
            const std::int64_t needed = pending ? 2 : 1;
            if (best.Gain() >= needed && i + 1 < m_target.size()) {
                // Putting it off sends this byte as data, and starts a TargetRead if none is pending.
                const std::int64_t delay = pending ? 1 : 2;
                const Candidate next = BestAt(i + 1);
                if (next.Gain() > best.Gain() + delay) {
                    Advance(i, 1);
                    ++m_literalLength;
                    continue;
                }
            }
            if (best.Gain() >= needed) {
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
    Candidate BestAt(std::size_t i) const
    {
        Candidate best;
        auto consider = [&best](Action action, std::uint64_t length, std::uint64_t from, std::uint64_t offsetCost) {
            if (length == 0)
                return;
            Candidate c{action, length, from, HeaderSize(action, length) + offsetCost};
            if (c.Gain() > best.Gain())
                best = c;
        };
        if (i < m_source.size())
            consider(Action::SourceRead, MatchLength(m_source, i, i), i, 0);
        auto sourceCopy = [&](std::size_t p) {
            consider(Action::SourceCopy, MatchLength(m_source, p, i), p,
                     bps::NumberSize(bps::EncodeDelta(std::int64_t(p) - m_sourceRelative)));
        };
        auto targetCopy = [&](std::size_t p) {
            if (p < i)
                consider(Action::TargetCopy, MatchLength(m_target, p, i), p,
                         bps::NumberSize(bps::EncodeDelta(std::int64_t(p) - m_targetRelative)));
        };
        if (std::size_t(m_sourceRelative) < m_source.size())
            sourceCopy(std::size_t(m_sourceRelative));
        m_sourceTable.Find(m_target, i, sourceCopy);
        if (i > 0)
            targetCopy(i - 1);  // a run of one value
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
        m_out.insert(m_out.end(), m_target.begin() + std::ptrdiff_t(end - m_literalLength), m_target.begin() + std::ptrdiff_t(end));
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
    for (const auto& [what, size] : {std::pair{"the original", source.size()}, std::pair{"the modified file", target.size()}})
        if (size > kMaxPatchedFileSize)
            throw PatchError(std::string(what) + " has " + std::to_string(size) + " bytes; files over 64 MiB are refused");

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
