#include "formats/patch/BpsWriter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "formats/Crc32.h"
#include "formats/DifferingRuns.h"
#include "formats/patch/BpsNumber.h"
#include "formats/patch/BpsPatch.h"
#include "formats/patch/PatchError.h"
#include "formats/patch/PatchLimits.h"

namespace zunk {

namespace {

using Action = BpsPatch::Action;

// A copy this long is taken without looking for a longer one: the few bytes a longer one might
// save are not worth probing every candidate along a long run of equal bytes.
constexpr std::uint64_t kLongEnough = 1 << 16;
constexpr std::size_t kKeySize = 4;
// How far ahead of the position looked at the index buckets are fetched.
constexpr std::size_t kPrefetchAhead = 16;
// The source's index has room for 2^19 positions (2 MiB), or for an eighth of the larger file's
// positions (a quarter to half a byte per byte) when that is more, up to 2^21 (8 MiB, files of
// 16 MiB); the target's, which holds only the bytes sent as data, for half as many. Past that
// the files are sampled more sparsely instead: an index that outgrows the processor's caches
// makes every lookup a trip to memory, and the cost per byte grew with the file (a copy then
// needs a few dozen bytes more to be found, in files far larger than any ROM).
constexpr std::size_t kLeastSlots = std::size_t(1) << 19;
constexpr std::size_t kMostSlots = std::size_t(1) << 21;

std::size_t SlotsFor(std::size_t size)
{
    std::size_t slotCount = kLeastSlots;
    while (slotCount * 2 <= size / 8 && slotCount * 2 <= kMostSlots)
        slotCount *= 2;
    return slotCount;
}

// Which positions are indexed: every one while they fit, else one in 2, 4, 8... chosen by their
// four bytes, so the same bytes are chosen wherever they lie. A copy then has a chosen position
// in it every few bytes on average, and is grown back from there over the bytes before it; and
// only chosen positions are looked up, which is what keeps unrelated data fast.
std::uint64_t SampleMaskFor(std::size_t size, std::size_t slotCount)
{
    std::uint64_t every = 1;
    while (size / every > slotCount)
        every *= 2;
    return every - 1;
}

std::uint64_t KeyHash(const std::uint8_t* at)
{
    std::uint32_t key;
    std::memcpy(&key, at, sizeof key);
    return std::uint64_t(key) * 0x9E3779B97F4A7C15u;
}

// Where copies may come from: buckets of four positions in a power-of-two table, chosen by the
// top bits of the key's hash (bits 32 to 35 choose the positions indexed, 36 to 40 tag them). A
// lookup reads one bucket, so the search at each position is bounded whatever the data. When a
// bucket is full, the source's index keeps a fair sample of every position that came to it (a
// later one replaces one at random with falling odds), so the start of the source is found as
// well as its end; the target's keeps the newest, which are the cheapest to reach.
class PositionIndex {
public:
    static constexpr std::size_t kSlots = 4;

    // `slotCount` is a power of two of at least kSlots.
    PositionIndex(std::size_t slotCount, bool fairSample) : m_fair(fairSample)
    {
        int bits = 0;
        while ((std::size_t(kSlots) << (bits + 1)) <= slotCount)
            ++bits;
        m_shift = 64 - bits;
        const std::size_t buckets = std::size_t(1) << bits;
        // Zeroed by the system and touched only where used: an index that stays empty costs nothing.
        m_slots.reset(static_cast<std::uint32_t*>(std::calloc(buckets * kSlots, sizeof(std::uint32_t))));
        if (m_fair)
            m_seen.reset(static_cast<std::uint8_t*>(std::calloc(buckets, 1)));
        if (!m_slots || (m_fair && !m_seen))
            throw std::bad_alloc();
    }

    void Insert(std::uint64_t hash, std::size_t position)
    {
        const std::size_t bucket = hash >> m_shift;
        std::uint32_t* entries = m_slots.get() + bucket * kSlots;
        const std::uint32_t entry = std::uint32_t(position + 1) | Tag(hash);
        if (!m_fair) {
            std::memmove(entries + 1, entries, (kSlots - 1) * sizeof *entries);
            entries[0] = entry;
            return;
        }
        std::uint8_t& seen = m_seen[bucket];
        if (seen < kSlots) {
            entries[seen++] = entry;
            return;
        }
        if (seen < 255)
            ++seen;
        // Kept with odds kSlots / seen, in the slot the same draw picks.
        const std::uint64_t draw = (std::uint64_t(position) * 0xD6E8FEB86659FD93u) >> 32 & 0xFFFFFFFFu;
        const std::uint64_t pick = draw * seen >> 32;
        if (pick < kSlots)
            entries[pick] = entry;
    }

    // Asks for the key's bucket to be brought into the cache: a lookup a few positions ahead
    // then finds it there.
    void Prefetch(std::uint64_t hash) const
    {
#if defined(__GNUC__)
        __builtin_prefetch(m_slots.get() + (hash >> m_shift) * kSlots);
#else
        (void)hash;
#endif
    }

    // Calls visit(position) for each position in the key's bucket, until it returns false.
    template <typename Visit>
    void Find(std::uint64_t hash, Visit&& visit) const
    {
        const std::uint32_t* entries = m_slots.get() + (hash >> m_shift) * kSlots;
        const std::uint32_t tag = Tag(hash);
        for (std::size_t s = 0; s < kSlots && entries[s] != 0; ++s)
            if ((entries[s] & ~kPositionMask) == tag && !visit(std::size_t((entries[s] & kPositionMask) - 1)))
                return;
    }

private:
    // A slot holds position + 1 in its low 27 bits (files have at most 64 MiB) and five more bits
    // of the key's hash above: most positions of other keys in the bucket are passed over without
    // reading the file there, which costs a cache miss.
    static constexpr std::uint32_t kPositionMask = (std::uint32_t(1) << 27) - 1;
    static_assert(kMaxPatchedFileSize < kPositionMask);
    static std::uint32_t Tag(std::uint64_t hash)
    {
        return std::uint32_t(hash >> 36 & 31) << 27;
    }

    struct Free {
        void operator()(void* p) const { std::free(p); }
    };
    std::unique_ptr<std::uint32_t[], Free> m_slots;
    std::unique_ptr<std::uint8_t[], Free> m_seen;
    int m_shift = 0;
    bool m_fair;
};

struct Candidate {
    Action action = Action::TargetRead;
    std::uint64_t length = 0; // bytes from the position looked at
    std::uint64_t back = 0;   // bytes of the pending TargetRead before it that the copy takes over too
    std::uint64_t from = 0;   // where the copy starts, back bytes included
    std::uint64_t cost = 0;

    // Patch bytes saved against sending the same bytes as TargetRead data.
    std::int64_t Gain() const { return std::int64_t(length + back) - std::int64_t(cost); }
};

std::uint64_t HeaderSize(Action action, std::uint64_t length)
{
    return bps::NumberSize((length - 1) << 2 | std::uint64_t(action));
}

// How many bytes from `a` equal those from `b`, at most `limit`, eight at a time.
std::uint64_t MatchLength(const std::uint8_t* a, const std::uint8_t* b, std::size_t limit)
{
    return differing_runs::FirstDifference(a, b, 0, limit);
}

// Chooses actions left to right: at each byte the copy that saves the most, taken when it saves
// more than breaking off the pending TargetRead costs, and put off by one byte when the copy
// starting at the next byte saves clearly more. Each position is evaluated once: the look at the
// next byte is kept for when that byte's turn comes. No library writes BPS; this is our own encoder.
class Encoder {
public:
    // Stops when the patch would grow past `limit` bytes.
    Encoder(std::span<const std::uint8_t> source, std::span<const std::uint8_t> target, std::vector<std::uint8_t>& out,
            std::size_t limit)
        : m_source(source), m_target(target), m_out(out), m_limit(limit),
          m_slots(SlotsFor(std::max(source.size(), target.size()))),
          m_sampleMask(SampleMaskFor(std::max(source.size(), target.size()), m_slots)), m_sourceIndex(m_slots, true),
          m_targetIndex(m_slots / 2, false)
    {
        for (std::size_t p = 0; p + kKeySize <= source.size(); ++p)
            if (const std::uint64_t hash = KeyHash(source.data() + p); Sampled(hash))
                m_sourceIndex.Insert(hash, p);
    }

    // False when it stopped at the limit.
    bool Run()
    {
        std::size_t i = 0;
        Candidate next;
        bool haveNext = false;
        while (i < m_target.size() && !m_over) {
            const Candidate best = haveNext ? next : BestAt(i, m_literalLength);
            haveNext = false;
            if (Worth(best, i) && !BetterOneLater(best, i, next, haveNext)) {
                haveNext = false;
                m_literalLength -= best.back;
                FlushLiteral(i - best.back);
                Emit(best);
                i += best.length;
            } else {
                AddLiteral(i);
                ++i;
            }
        }
        FlushLiteral(i);
        return !m_over;
    }

private:
    // What a copy saves against sending its bytes as data: a copy after nothing pending (or that
    // takes over all of it) also spares a TargetRead header; one that breaks off a pending
    // TargetRead costs a header for the data after it, unless a copy (or the end) comes next.
    // A copy that only breaks even is still taken when it is as long as a key: it moves the
    // copy offsets to where the data is, which makes the copies after it cheaper (a copied
    // stretch with a byte changed every few bytes), and by chance in unrelated data it is rare.
    bool Worth(const Candidate& copy, std::size_t i) const
    {
        if (copy.length == 0)
            return false;
        const std::int64_t saving = copy.Gain() + (m_literalLength > copy.back ? 0 : 1);
        if (saving != 1)
            return saving > 1;
        const std::size_t after = i + copy.length;
        return copy.length + copy.back >= kKeySize || after == m_target.size() || BestAt(after, 0).Gain() >= 1;
    }

    // Whether the copy starting one byte later saves more than sending this byte as data costs.
    // Its evaluation is kept in `next` for the next byte.
    bool BetterOneLater(const Candidate& copy, std::size_t i, Candidate& next, bool& haveNext) const
    {
        if (i + 1 >= m_target.size())
            return false;
        next = BestAt(i + 1, m_literalLength + 1);
        haveNext = true;
        const std::int64_t delay = m_literalLength > 0 ? 1 : 2;
        return next.Gain() > copy.Gain() + delay;
    }

    // The best copy at target position i with `pending` bytes of TargetRead before it.
    Candidate BestAt(std::size_t i, std::uint64_t pending) const
    {
        Candidate best; // nothing: worse than any copy
        best.cost = 1;
        const std::uint8_t first = m_target[i];
        // Most places differ at once: their first byte is the cheapest way to tell, before a call.
        const auto matches = [first](std::span<const std::uint8_t> from, std::size_t p) { return from[p] == first; };
        auto sourceCopy = [&](std::size_t p) {
            return !matches(m_source, p) || Consider(best, i, pending, Action::SourceCopy, m_source, p, kKeySize);
        };
        auto targetCopy = [&](std::size_t p) {
            return p >= i || !matches(m_target, p)
                   || Consider(best, i, pending, Action::TargetCopy, m_target, p, kKeySize);
        };
        if (i < m_source.size() && matches(m_source, i)
            && !Consider(best, i, pending, Action::SourceRead, m_source, i, 1))
            return best;
        if (const auto p = std::size_t(m_sourceRelative);
            p < m_source.size() && matches(m_source, p)
            && !Consider(best, i, pending, Action::SourceCopy, m_source, p, 1))
            return best;
        if (const auto p = std::size_t(m_targetRelative);
            p < i && matches(m_target, p) && !Consider(best, i, pending, Action::TargetCopy, m_target, p, 1))
            return best;
        // The last copies resumed past the pending data, as after a few bytes changed inside a
        // copied stretch.
        if (const auto p = std::size_t(m_sourceRelative) + pending;
            pending > 0 && p < m_source.size() && matches(m_source, p)
            && !Consider(best, i, pending, Action::SourceCopy, m_source, p, 1))
            return best;
        if (const auto p = std::size_t(m_targetRelative) + pending;
            pending > 0 && p < i && matches(m_target, p)
            && !Consider(best, i, pending, Action::TargetCopy, m_target, p, 1))
            return best;
        // A run of one value, or of a short pattern.
        for (std::size_t period = 1; period <= kKeySize && period <= i; ++period)
            if (matches(m_target, i - period)
                && !Consider(best, i, pending, Action::TargetCopy, m_target, i - period, 1))
                return best;
        if (m_target.size() - i >= kPrefetchAhead + kKeySize) {
            const std::uint64_t ahead = KeyHash(m_target.data() + i + kPrefetchAhead);
            if (Sampled(ahead)) {
                m_sourceIndex.Prefetch(ahead);
                m_targetIndex.Prefetch(ahead);
            }
        }
        if (m_target.size() - i >= kKeySize) {
            const std::uint64_t hash = KeyHash(m_target.data() + i);
            if (Sampled(hash)) {
                bool goOn = true;
                m_sourceIndex.Find(hash, [&](std::size_t p) { return goOn = sourceCopy(p); });
                if (goOn)
                    m_targetIndex.Find(hash, targetCopy);
            }
        }
        return best;
    }

    // Weighs the copy of `from` at p for target position i, as `action`, against the best so far;
    // false once a copy reaches far enough that looking further is not worth it.
    bool Consider(Candidate& best, std::size_t i, std::uint64_t pending, Action action,
                  std::span<const std::uint8_t> from, std::size_t p, std::uint64_t minimum) const
    {
        const std::uint8_t* const at = m_target.data() + i;
        const std::uint64_t length = MatchLength(from.data() + p, at, std::min(from.size() - p, m_target.size() - i));
        if (length < minimum)
            return true;
        // Grown back over the pending data, as far as it matches.
        std::uint64_t back = 0;
        const std::uint64_t most = std::min<std::uint64_t>(pending, p);
        while (back < most && from[p - back - 1] == at[-std::ptrdiff_t(back) - 1])
            ++back;
        const std::uint64_t start = p - back;
        std::uint64_t cost = HeaderSize(action, length + back);
        if (action == Action::SourceCopy)
            cost += bps::NumberSize(bps::EncodeDelta(std::int64_t(start) - m_sourceRelative));
        else if (action == Action::TargetCopy)
            cost += bps::NumberSize(bps::EncodeDelta(std::int64_t(start) - m_targetRelative));
        const Candidate c{action, length, back, start, cost};
        if (c.Gain() > best.Gain())
            best = c;
        return best.length < kLongEnough;
    }

    // Target byte i goes out as data; its position becomes a place later copies may come from.
    void AddLiteral(std::size_t i)
    {
        ++m_literalLength;
        if (i + kKeySize <= m_target.size())
            if (const std::uint64_t hash = KeyHash(m_target.data() + i); Sampled(hash))
                m_targetIndex.Insert(hash, i);
    }

    void FlushLiteral(std::size_t end)
    {
        if (m_literalLength == 0)
            return;
        if (!Room(m_literalLength))
            return;
        bps::PutNumber(m_out, (m_literalLength - 1) << 2 | std::uint64_t(Action::TargetRead));
        m_out.insert(m_out.end(), m_target.begin() + std::ptrdiff_t(end - m_literalLength),
                     m_target.begin() + std::ptrdiff_t(end));
        m_literalLength = 0;
    }

    void Emit(const Candidate& c)
    {
        if (!Room(0))
            return;
        bps::PutNumber(m_out, (c.length + c.back - 1) << 2 | std::uint64_t(c.action));
        if (c.action == Action::SourceCopy || c.action == Action::TargetCopy) {
            std::int64_t& relative = c.action == Action::SourceCopy ? m_sourceRelative : m_targetRelative;
            bps::PutNumber(m_out, bps::EncodeDelta(std::int64_t(c.from) - relative));
            relative = std::int64_t(c.from + c.back + c.length);
        }
    }

    // Whether `data` bytes and an action's numbers still fit under the limit.
    bool Room(std::uint64_t data)
    {
        constexpr std::uint64_t kNumbers = 20;
        m_over = m_over || m_out.size() + kNumbers + data > m_limit;
        return !m_over;
    }

    bool Sampled(std::uint64_t hash) const { return (hash >> 32 & m_sampleMask) == 0; }

    std::span<const std::uint8_t> m_source;
    std::span<const std::uint8_t> m_target;
    std::vector<std::uint8_t>& m_out;
    std::size_t m_limit;
    bool m_over = false;
    std::size_t m_slots;
    std::uint64_t m_sampleMask;
    PositionIndex m_sourceIndex;
    PositionIndex m_targetIndex;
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
    // The patch is never larger than the target sent whole as one TargetRead: that is what apply
    // and info are sized for. Room for it is set aside at once (only the pages written count),
    // and an encoding that would not fit in it gives way to that one TargetRead.
    const std::size_t actionsAt = out.size();
    const std::size_t wholeTarget =
        target.empty() ? 0
                       : bps::NumberSize((target.size() - 1) << 2 | std::uint64_t(Action::TargetRead)) + target.size();
    out.reserve(actionsAt + wholeTarget + 12);
    if (!Encoder(source, target, out, actionsAt + wholeTarget).Run()) {
        out.resize(actionsAt);
        bps::PutNumber(out, (target.size() - 1) << 2 | std::uint64_t(Action::TargetRead));
        out.insert(out.end(), target.begin(), target.end());
    }
    Put32(out, Crc32(source));
    Put32(out, Crc32(target));
    Put32(out, Crc32(out));
    return out;
}

} // namespace zunk
