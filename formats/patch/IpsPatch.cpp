#include "formats/patch/IpsPatch.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <string>

#include "formats/patch/PatchError.h"

namespace zunk {

namespace {

constexpr std::size_t kHeaderSize = 5; // "PATCH"
constexpr std::size_t kRecordHeaderSize = 5;
constexpr std::size_t kRunHeaderSize = 3;
constexpr std::size_t kTruncationSize = 3;

std::string Hex(std::uint64_t value)
{
    char text[24];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
    return text;
}

// Most significant byte first. There is no bounds check here: the caller makes sure that three
// bytes follow.
std::uint32_t Read24(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return std::uint32_t(bytes[at]) << 16 | std::uint32_t(bytes[at + 1]) << 8 | bytes[at + 2];
}

std::uint32_t Read16(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return std::uint32_t(bytes[at]) << 8 | bytes[at + 1];
}

bool IsEof(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return at + 3 <= bytes.size() && bytes[at] == 'E' && bytes[at + 1] == 'O' && bytes[at + 2] == 'F';
}

// Walks the records of a patch whose header has been checked; throws at the first fault. Returns
// the position of the "EOF" marker.
std::size_t WalkRecords(std::span<const std::uint8_t> bytes, const std::function<void(const IpsPatch::Record&)>& visit)
{
    std::size_t at = kHeaderSize;
    for (std::size_t number = 1;; ++number) {
        // Looked for before a record is read, so a record whose offset bytes spell "EOF" ends the
        // walk as well.
        if (IsEof(bytes, at))
            return at;
        const std::string where = "record " + std::to_string(number) + " at byte " + Hex(at);
        if (at + kRecordHeaderSize > bytes.size()) {
            if (at == bytes.size())
                throw PatchError("the patch ends at byte " + Hex(at)
                                 + " without its \"EOF\" marker (is it cut short?)");
            throw PatchError(where + ": the patch ends inside the record's offset and size (is it cut short?)");
        }
        IpsPatch::Record record;
        record.at = at;
        record.offset = Read24(bytes, at);
        record.length = Read16(bytes, at + 3);
        at += kRecordHeaderSize;
        // Size 0 marks a run, with its real length and value still to come: 00 00 10, 00 00, 00
        // 04, FF writes FF four times from offset 0x10.
        if (record.length == 0) {
            if (at + kRunHeaderSize > bytes.size())
                throw PatchError(where + ": the patch ends inside the run's length and value (is it cut short?)");
            record.rle = true;
            record.length = Read16(bytes, at);
            record.value = bytes[at + 2];
            record.dataAt = at + 2;
            if (record.length == 0)
                throw PatchError(where + ": a run of length 0 (the patch is damaged)");
            at += kRunHeaderSize;
        } else {
            // The header check above keeps at within the patch, so this subtraction cannot wrap.
            if (record.length > bytes.size() - at)
                throw PatchError(where + ": its " + std::to_string(record.length)
                                 + " bytes of data run past the end of the patch (is it cut short?)");
            record.dataAt = at;
            at += record.length;
        }
        visit(record);
    }
}

} // namespace

IpsPatch IpsPatch::Parse(std::span<const std::uint8_t> bytes)
{
    static constexpr std::uint8_t kMagic[kHeaderSize] = {'P', 'A', 'T', 'C', 'H'};
    if (bytes.size() < kHeaderSize || !std::equal(kMagic, kMagic + kHeaderSize, bytes.begin()))
        throw PatchError("not an IPS patch: it does not start with \"PATCH\"");

    IpsPatch patch;
    const std::size_t eof = WalkRecords(bytes, [&patch](const Record& record) {
        ++patch.m_recordCount;
        patch.m_runCount += record.rle ? 1 : 0;
        // The furthest end is not always the last record's, as records may come in any order. The
        // highest possible is 0xFFFFFF + 0xFFFF = 0x100FFFE.
        patch.m_reachedSize =
            std::max<std::uint64_t>(patch.m_reachedSize, std::uint64_t(record.offset) + record.length);
    });
    // WalkRecords returns only when all three marker bytes are present, so this cannot go below
    // zero.
    const std::size_t tail = bytes.size() - (eof + 3);
    if (tail == kTruncationSize)
        patch.m_truncatedSize = Read24(bytes, eof + 3);
    else if (tail != 0)
        throw PatchError(
            std::to_string(tail) + " bytes follow the \"EOF\" marker at byte " + Hex(eof)
            + "; only a 3-byte truncation size may (is the patch damaged, or a record at offset 0x454F46?)");
    patch.m_bytes.assign(bytes.begin(), bytes.end());
    return patch;
}

void IpsPatch::ForEachRecord(const std::function<void(const Record&)>& visit) const
{
    WalkRecords(m_bytes, visit);
}

void IpsPatch::ForEachWrittenRange(const std::function<void(const ByteRange&)>& visit) const
{
    // A list of the records' ranges would cost 16 bytes per record of 6 in the patch. Offsets
    // have 3 bytes, so a map of every byte a record can reach costs 2 MiB at most; runs of whole
    // blocks are marked block by block, so a record of 64 KiB costs little more than one of a byte.
    constexpr std::uint64_t kBlock = 1024; // bytes
    const std::size_t words = std::size_t(m_reachedSize / 64 + 1);
    std::vector<std::uint64_t> bits(words);
    std::vector<bool> fullBlocks(std::size_t(m_reachedSize / kBlock + 1));
    const auto mark = [&bits](std::uint64_t from, std::uint64_t to) {
        while (from < to) {
            const std::uint64_t shift = from % 64;
            const std::uint64_t count = std::min<std::uint64_t>(64 - shift, to - from);
            bits[std::size_t(from / 64)] |= (count == 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << count) - 1)
                                            << shift;
            from += count;
        }
    };
    ForEachRecord([&](const Record& record) {
        const std::uint64_t from = record.offset;
        const std::uint64_t to = from + record.length;
        const std::uint64_t firstBlock = (from + kBlock - 1) / kBlock;
        const std::uint64_t endBlock = to / kBlock;
        if (firstBlock >= endBlock) {
            mark(from, to);
            return;
        }
        mark(from, firstBlock * kBlock);
        for (std::uint64_t b = firstBlock; b < endBlock; ++b)
            fullBlocks[std::size_t(b)] = true;
        mark(endBlock * kBlock, to);
    });

    bool inRun = false;
    std::uint64_t runStart = 0;
    for (std::size_t w = 0; w < words; ++w) {
        const std::uint64_t word = fullBlocks[std::size_t(w * 64 / kBlock)] ? ~std::uint64_t(0) : bits[w];
        if (word == (inRun ? ~std::uint64_t(0) : 0))
            continue;
        for (int bit = 0; bit < 64;) {
            // The next bit that ends the run, or starts one.
            const std::uint64_t rest = (inRun ? ~word : word) >> bit;
            if (rest == 0)
                break;
            bit += std::countr_zero(rest);
            const std::uint64_t at = std::uint64_t(w) * 64 + std::uint64_t(bit);
            if (inRun)
                visit({runStart, at - runStart});
            else
                runStart = at;
            inRun = !inRun;
        }
    }
    // No bit at or past the reached size is marked, and the map ends past it: every run ends.
}

std::vector<ByteRange> IpsPatch::WrittenRanges() const
{
    std::vector<ByteRange> ranges;
    ForEachWrittenRange([&ranges](const ByteRange& r) { ranges.push_back(r); });
    return ranges;
}

std::vector<std::uint8_t> IpsPatch::Apply(std::span<const std::uint8_t> source) const
{
    std::vector<std::uint8_t> result(source.begin(), source.end());
    if (m_reachedSize > result.size())
        result.resize(m_reachedSize, 0);
    ForEachRecord([this, &result](const Record& record) {
        auto out = result.begin() + record.offset;
        if (record.rle)
            std::fill_n(out, record.length, record.value);
        else
            std::copy_n(m_bytes.data() + record.dataAt, record.length, out);
    });
    if (m_truncatedSize) {
        if (*m_truncatedSize > result.size())
            throw PatchError("the patch cuts the file to " + std::to_string(*m_truncatedSize)
                             + " bytes, but the patched file has only " + std::to_string(result.size())
                             + " (is it for another ROM?)");
        result.resize(*m_truncatedSize);
    }
    return result;
}

} // namespace zunk
