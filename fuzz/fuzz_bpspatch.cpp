// Fuzzes the BPS reader and applier. Random bytes almost never carry sound checksums, so the
// input's are rewritten before it is read: the actions are what gets explored. Any input is
// refused with a PatchError or read; a patch that reads gives, on a source of its size, what the
// few lines of applying below give from its actions; and the writer's patch of the same pair
// reads back to the same target.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <vector>

#include <zlib.h>

#include "formats/patch/BpsPatch.h"
#include "formats/patch/BpsWriter.h"
#include "formats/patch/PatchError.h"

namespace {

std::uint32_t Crc(std::span<const std::uint8_t> bytes)
{
    return std::uint32_t(crc32_z(0, bytes.data(), bytes.size()));
}

void Put32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + std::size_t(i)] = std::uint8_t(value >> (8 * i));
}

// The patch with the given source and target checksums and its own made to match.
std::vector<std::uint8_t> Resealed(std::vector<std::uint8_t> patch, std::uint32_t sourceCrc, std::uint32_t targetCrc)
{
    Put32(patch, patch.size() - 12, sourceCrc);
    Put32(patch, patch.size() - 8, targetCrc);
    Put32(patch, patch.size() - 4, Crc(std::span(patch).first(patch.size() - 4)));
    return patch;
}

// The target from the actions as the reader hands them out, by the plainest reading of each.
std::vector<std::uint8_t> Reference(const zunk::BpsPatch& patch, const std::vector<std::uint8_t>& bytes,
                                    const std::vector<std::uint8_t>& source)
{
    std::vector<std::uint8_t> target(patch.TargetSize());
    patch.ForEachStep([&](const zunk::BpsPatch::Step& step) {
        for (std::uint64_t i = 0; i < step.length; ++i) {
            std::uint8_t& out = target.at(step.targetOffset + i);
            switch (step.action) {
            case zunk::BpsPatch::Action::SourceRead:
            case zunk::BpsPatch::Action::SourceCopy:
                out = source.at(step.from + i);
                break;
            case zunk::BpsPatch::Action::TargetRead:
                out = bytes.at(step.from + i);
                break;
            case zunk::BpsPatch::Action::TargetCopy:
                if (step.from + i >= step.targetOffset + i)
                    std::abort(); // a byte not written yet
                out = target.at(step.from + i);
                break;
            }
        }
    });
    return target;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::uint8_t> input(data, data + size);
    if (input.size() >= 16)
        Put32(input, input.size() - 4, Crc(std::span(input).first(input.size() - 4)));
    std::optional<zunk::BpsPatch> first;
    try {
        first = zunk::BpsPatch::Parse(input);
    } catch (const zunk::PatchError&) {
        return 0;
    }
    if (first->SourceSize() > (1u << 20) || first->TargetSize() > (1u << 20))
        return 0; // sound, but too large to apply many times a second
    // From here on nothing may throw: the checksums are made to match.
    // The source a patch expects cannot be made to order: zeros of its size.
    const std::vector<std::uint8_t> source(first->SourceSize(), 0);
    const std::vector<std::uint8_t> expected = Reference(*first, input, source);
    const std::vector<std::uint8_t> sealed = Resealed(input, Crc(source), Crc(expected));
    const std::vector<std::uint8_t> target = zunk::BpsPatch::Parse(sealed).Apply(source);
    if (target != expected)
        std::abort();
    const std::vector<std::uint8_t> again = zunk::BpsWriter::Create(source, target);
    if (zunk::BpsPatch::Parse(again).Apply(source) != target)
        std::abort();
    return 0;
}
