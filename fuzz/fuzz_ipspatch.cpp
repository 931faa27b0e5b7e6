// Fuzzes the IPS reader and applier: any input is refused with a PatchError or read; a patch that
// reads applies to a small source without touching memory outside the result, gives exactly
// the size it reports, tells the ranges its records write, and the writer's patch of the same
// pair gives the same result.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <vector>

#include "formats/patch/IpsPatch.h"
#include "formats/patch/IpsWriter.h"
#include "formats/patch/PatchError.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> input(data, size);
    std::optional<zunk::IpsPatch> patch;
    try {
        patch = zunk::IpsPatch::Parse(input);
    } catch (const zunk::PatchError&) {
        return 0;
    }
    const std::vector<std::uint8_t> source(64, 0xA5);
    std::vector<std::uint8_t> result;
    try {
        result = patch->Apply(source);
    } catch (const zunk::PatchError&) {
        // Only a truncation past the result may be refused.
        if (!patch->TruncatedSize()
            || *patch->TruncatedSize() <= std::max<std::uint64_t>(source.size(), patch->ReachedSize()))
            std::abort();
        return 0;
    }
    // The written ranges are the records' own, sorted and joined.
    std::vector<zunk::ByteRange> records;
    patch->ForEachRecord([&records](const zunk::IpsPatch::Record& r) { records.push_back({r.offset, r.length}); });
    if (patch->WrittenRanges() != zunk::MergeRanges(std::move(records)))
        std::abort();
    const std::uint64_t grown = std::max<std::uint64_t>(source.size(), patch->ReachedSize());
    if (result.size() != (patch->TruncatedSize() ? *patch->TruncatedSize() : grown))
        std::abort();
    // The result, written as a patch of the same source, reads back and gives the result again
    // (for results of a size the writer handles many times a second).
    if (result.size() > (1u << 16))
        return 0;
    const std::vector<std::uint8_t> again = zunk::IpsWriter::Create(source, result);
    if (zunk::IpsPatch::Parse(again).Apply(source) != result)
        std::abort();
    return 0;
}
