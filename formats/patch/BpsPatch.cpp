/*
 * Reads a BPS patch, checks it and applies it to a source. Parse checks the magic, the patch's own
 * checksum and the sizes, then runs WalkSteps once over the actions to check and count them. The
 * actions are not kept as a list: ForEachStep decodes them again from the stored bytes on each
 * call, through the same WalkSteps and its checks. Apply and ForEachWrittenRange are visitors on
 * that walk, so they use the offsets they are given without testing them again.
 */
#include "formats/patch/BpsPatch.h"

#include <algorithm>
#include <cstdio>

#include "formats/Crc32.h"
#include "formats/patch/BpsNumber.h"
#include "formats/patch/PatchError.h"
#include "formats/patch/PatchLimits.h"

namespace zunk {

namespace {

constexpr std::size_t kMagicSize = 4;   // "BPS1"
constexpr std::size_t kFooterSize = 12; // three CRC32s

std::string Hex(std::uint64_t value)
{
    char text[24];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
    return text;
}

std::string Crc(std::uint32_t value)
{
    char text[12];
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(value));
    return text;
}

// The exact count stays in the text because two sizes a few bytes apart can round to the same
// figure. 67108864 gives "67108864 bytes (64.0 MiB)"; below 1 MiB there is only the count.
std::string Size(std::uint64_t bytes)
{
    std::string text = std::to_string(bytes) + " bytes";
    if (bytes >= (1ull << 30)) {
        char scaled[32];
        std::snprintf(scaled, sizeof scaled, " (%.1f GiB)", double(bytes) / double(1ull << 30));
        text += scaled;
    } else if (bytes >= (1ull << 20)) {
        char scaled[32];
        std::snprintf(scaled, sizeof scaled, " (%.1f MiB)", double(bytes) / double(1ull << 20));
        text += scaled;
    }
    return text;
}

// Least significant byte first: 78 56 34 12 reads as 0x12345678. The caller must make sure that
// four bytes exist from `at`.
std::uint32_t Read32(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8 | std::uint32_t(bytes[at + 2]) << 16
           | std::uint32_t(bytes[at + 3]) << 24;
}

// The names must stay in the order of the Action values, which index them.
const char* ActionName(BpsPatch::Action action)
{
    static const char* const kNames[] = {"SourceRead", "TargetRead", "SourceCopy", "TargetCopy"};
    return kNames[std::size_t(action)];
}

// Walks the actions between `at` and the footer, checking each against the sizes before it is
// handed on; throws at the first fault.
void WalkSteps(std::span<const std::uint8_t> bytes, std::size_t at, std::uint64_t sourceSize, std::uint64_t targetSize,
               const std::function<void(const BpsPatch::Step&)>& visit)
{
    // Cut only at the end, so `at` is still an offset into the whole patch, while no number or
    // data can be read out of the checksums.
    const auto actions = bytes.first(bytes.size() - kFooterSize);
    std::uint64_t output = 0;
    // Each kind of copy has its own cursor, which lasts from one action to the next: a copy's
    // offset is stored as a signed distance from where the previous copy of that kind ended.
    std::int64_t sourceRelative = 0;
    std::int64_t targetRelative = 0;
    while (at < actions.size()) {
        BpsPatch::Step step;
        step.at = at;
        std::uint64_t header = 0;
        if (!bps::GetNumber(actions, at, header))
            throw PatchError("action at byte " + Hex(step.at) + ": the patch ends inside it or it is damaged");
        // The low two bits are the action and the rest is the length less one. A header of 21 is
        // action 1 (TargetRead) with 21 >> 2 = 5, so 6 bytes. No step is ever empty.
        step.action = BpsPatch::Action(header & 3);
        step.length = (header >> 2) + 1;
        step.targetOffset = output;
        const std::string where = std::string(ActionName(step.action)) + " at byte " + Hex(step.at);
        // `output` never exceeds targetSize, so this subtraction cannot wrap, whereas adding a
        // huge length to `output` could. Passing it also keeps the sum in the SourceRead check
        // small.
        if (step.length > targetSize - output)
            throw PatchError(where + ": writes " + std::to_string(step.length) + " bytes at target offset "
                             + Hex(output) + ", past the target's end (" + Size(targetSize) + ")");
        switch (step.action) {
        case BpsPatch::Action::SourceRead:
            if (output + step.length > sourceSize)
                throw PatchError(where + ": reads past the end of the source (" + Size(sourceSize) + ")");
            step.from = output;
            break;
        case BpsPatch::Action::TargetRead:
            if (step.length > actions.size() - at)
                throw PatchError(where + ": its " + std::to_string(step.length)
                                 + " bytes run past the end of the patch's actions");
            step.from = at;
            // The data lies in the patch right after the header, so it is stepped over to reach
            // the next action.
            at += step.length;
            break;
        case BpsPatch::Action::SourceCopy:
        case BpsPatch::Action::TargetCopy: {
            std::uint64_t raw = 0;
            if (!bps::GetNumber(actions, at, raw))
                throw PatchError(where + ": the patch ends inside its offset or it is damaged");
            const bool fromSource = step.action == BpsPatch::Action::SourceCopy;
            std::int64_t& relative = fromSource ? sourceRelative : targetRelative;
            relative += bps::DecodeDelta(raw);
            // A target copy may overlap what it writes, but must start at a byte already written.
            const auto limit = std::int64_t(fromSource ? sourceSize : output);
            if (relative < 0 || relative >= limit || (fromSource && step.length > std::uint64_t(limit - relative)))
                throw PatchError(where + ": copies from offset " + std::to_string(relative) + ", outside the "
                                 + (fromSource ? "source (" + Size(sourceSize) + ")"
                                               : "target written so far (" + Size(output) + ")"));
            step.from = std::uint64_t(relative);
            // A SourceCopy of 8 bytes from 100 leaves the cursor at 108; a next one from 90 is
            // then stored as -18.
            relative += std::int64_t(step.length);
            break;
        }
        }
        output += step.length;
        visit(step);
    }
    // The checks above only stop a step from writing too far; a target left short shows up here,
    // after every step has already been visited.
    if (output != targetSize)
        throw PatchError("the actions make " + Size(output) + " but the patch says the target has " + Size(targetSize)
                         + " (is it cut short?)");
}

} // namespace

BpsPatch BpsPatch::Parse(std::span<const std::uint8_t> bytes)
{
    static constexpr std::uint8_t kMagic[kMagicSize] = {'B', 'P', 'S', '1'};
    if (bytes.size() < kMagicSize || !std::equal(kMagic, kMagic + kMagicSize, bytes.begin()))
        throw PatchError("not a BPS patch: it does not start with \"BPS1\"");
    // Three numbers take at least one byte each, so 19 bytes is the least possible. This also
    // keeps the footer subtraction below from wrapping.
    if (bytes.size() < kMagicSize + 3 + kFooterSize)
        throw PatchError("the patch has only " + Size(bytes.size())
                         + ", too few for its sizes and checksums (is it cut short?)");

    BpsPatch patch;
    const std::size_t footer = bytes.size() - kFooterSize;
    patch.m_sourceCrc = Read32(bytes, footer);
    patch.m_targetCrc = Read32(bytes, footer + 4);
    patch.m_patchCrc = Read32(bytes, footer + 8);
    // Its own checksum first: nothing else in a damaged patch can be trusted.
    if (Crc32(bytes.first(footer + 8)) != patch.m_patchCrc)
        throw PatchError("the patch file is damaged (its checksum does not match)");

    const auto head = bytes.first(footer);
    std::size_t at = kMagicSize;
    std::uint64_t metadataSize = 0;
    if (!bps::GetNumber(head, at, patch.m_sourceSize) || !bps::GetNumber(head, at, patch.m_targetSize)
        || !bps::GetNumber(head, at, metadataSize))
        throw PatchError("the sizes at the start of the patch are damaged or cut short");
    // Checked before anything relies on the sizes: Apply allocates the whole target at once, and
    // WalkSteps converts them to signed offsets.
    for (const auto& [what, size] : {std::pair{"source", patch.m_sourceSize}, std::pair{"target", patch.m_targetSize}})
        if (size > kMaxPatchedFileSize)
            throw PatchError(std::string("the patch claims a ") + what + " of " + Size(size)
                             + "; files over 64 MiB are refused (no NES image comes near that)");
    // Compared with what is left, since `at + metadataSize` could wrap for a huge claimed size.
    if (metadataSize > head.size() - at)
        throw PatchError("the patch's metadata (" + Size(metadataSize) + ") runs past its end");
    const auto metadata = head.subspan(at, metadataSize);
    patch.m_metadata.assign(metadata.begin(), metadata.end());
    at += metadataSize;
    patch.m_actionsAt = at;

    WalkSteps(bytes, at, patch.m_sourceSize, patch.m_targetSize,
              [&patch](const Step& step) { ++patch.m_actionCounts[std::size_t(step.action)]; });
    // The patch owns a copy, as later walks decode from it and TargetRead offsets point into it
    // after the caller's span may be gone.
    patch.m_bytes.assign(bytes.begin(), bytes.end());
    return patch;
}

void BpsPatch::ForEachStep(const std::function<void(const Step&)>& visit) const
{
    WalkSteps(m_bytes, m_actionsAt, m_sourceSize, m_targetSize, visit);
}

// Holds one pending run and hands it on when a later one starts apart from it. Data written at 10
// for 4 bytes and at 14 for 6 becomes one run of 10 bytes at 10. Steps are judged by where their
// bytes come from, so data that happens to equal the source still counts.
void BpsPatch::ForEachWrittenRange(const std::function<void(const ByteRange&)>& visit) const
{
    ByteRange run;
    ForEachStep([&run, &visit](const Step& step) {
        // A copy from the same offset of the source changes nothing, whatever the action's name.
        if (step.action == Action::SourceRead || (step.action == Action::SourceCopy && step.from == step.targetOffset))
            return;
        if (run.length > 0 && run.End() == step.targetOffset) {
            run.length += step.length;
            return;
        }
        if (run.length > 0)
            visit(run);
        run = {step.targetOffset, step.length};
    });
    // No later step pushes out the last run, so it is handed on here.
    if (run.length > 0)
        visit(run);
}

std::vector<ByteRange> BpsPatch::WrittenRanges() const
{
    std::vector<ByteRange> ranges;
    ForEachWrittenRange([&ranges](const ByteRange& r) { ranges.push_back(r); });
    return ranges; // actions write the target in order, so these are sorted and apart
}

std::vector<std::uint8_t> BpsPatch::Apply(std::span<const std::uint8_t> source) const
{
    const std::uint32_t sourceCrc = Crc32(source);
    // Beyond identifying the ROM, the equal size is what makes the source offsets valid: WalkSteps
    // tested them against m_sourceSize, not against this span.
    if (source.size() != m_sourceSize)
        throw PatchError("this patch is for a ROM of " + Size(m_sourceSize) + " with CRC32 " + Crc(m_sourceCrc)
                         + "; ROM has " + Size(source.size()) + " and CRC32 " + Crc(sourceCrc));
    if (sourceCrc != m_sourceCrc)
        throw PatchError("this patch is for a ROM with CRC32 " + Crc(m_sourceCrc) + "; ROM has " + Crc(sourceCrc));

    // Given its full size up front and never resized, so target copies can read from it while it
    // is being filled.
    std::vector<std::uint8_t> target(m_targetSize);
    ForEachStep([this, &source, &target](const Step& step) {
        auto out = target.begin() + std::ptrdiff_t(step.targetOffset);
        switch (step.action) {
        case Action::SourceRead:
        case Action::SourceCopy:
            std::copy_n(source.begin() + std::ptrdiff_t(step.from), step.length, out);
            break;
        case Action::TargetRead:
            std::copy_n(m_bytes.begin() + std::ptrdiff_t(step.from), step.length, out);
            break;
        // With A B written at 0 and 1, a copy of 5 bytes from 0 to offset 2 gives A B A B A after
        // them, its later reads taking bytes it has just written.
        case Action::TargetCopy:
            // Byte by byte: a copy that overlaps what it writes repeats a pattern.
            for (std::uint64_t i = 0; i < step.length; ++i)
                out[std::ptrdiff_t(i)] = target[step.from + i];
            break;
        }
    });
    // Taken over the finished target, so a caller gets either the complete matching result or an
    // exception, never a partial one.
    const std::uint32_t targetCrc = Crc32(target);
    if (targetCrc != m_targetCrc)
        throw PatchError(
            "the result does not match the patch's target checksum; nothing was written (the result has CRC32 "
            + Crc(targetCrc) + ", the patch says " + Crc(m_targetCrc) + ")");
    return target;
}

} // namespace zunk
