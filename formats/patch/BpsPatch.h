#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "formats/ByteRange.h"

namespace zunk {

// A BPS patch, read and checked whole: "BPS1", the source, target and metadata sizes as
// variable-length numbers, the metadata, the actions, then the CRC32 of the source, of the
// target and of all the patch before it. Parse throws PatchError for a damaged patch (its own
// checksum), sizes over kMaxPatchedFileSize, and any action that reads or writes outside the
// source or the target; a parsed patch applies to every source of the right size and checksum.
class BpsPatch {
public:
    enum class Action : std::uint8_t { SourceRead = 0, TargetRead = 1, SourceCopy = 2, TargetCopy = 3 };
    static constexpr std::size_t kActionKinds = 4;

    struct Step {
        Action action = Action::SourceRead;
        std::uint64_t length = 0;
        std::uint64_t targetOffset = 0; // where in the target it writes
        std::uint64_t from = 0;         // what it copies: the patch (TargetRead), source or target offset
        std::size_t at = 0;             // where the action starts in the patch
    };

    static BpsPatch Parse(std::span<const std::uint8_t> patch);

    void ForEachStep(const std::function<void(const Step&)>& visit) const;
    std::uint64_t SourceSize() const { return m_sourceSize; }
    std::uint64_t TargetSize() const { return m_targetSize; }
    std::uint32_t SourceCrc() const { return m_sourceCrc; }
    std::uint32_t TargetCrc() const { return m_targetCrc; }
    std::uint32_t PatchCrc() const { return m_patchCrc; }
    const std::string& Metadata() const { return m_metadata; }
    // How many actions of each kind, indexed by Action.
    const std::array<std::size_t, kActionKinds>& ActionCounts() const { return m_actionCounts; }
    // The target bytes that do not come from the same place of the source, joined into runs, in
    // order, one at a time: a patch of millions of actions needs no list of them.
    void ForEachWrittenRange(const std::function<void(const ByteRange&)>& visit) const;
    std::vector<ByteRange> WrittenRanges() const;

    // The target. Throws PatchError when the source is not the one the patch was made for (size
    // or CRC32) or the result does not have the target's CRC32.
    std::vector<std::uint8_t> Apply(std::span<const std::uint8_t> source) const;

private:
    std::vector<std::uint8_t> m_bytes;
    std::size_t m_actionsAt = 0;
    std::uint64_t m_sourceSize = 0;
    std::uint64_t m_targetSize = 0;
    std::uint32_t m_sourceCrc = 0;
    std::uint32_t m_targetCrc = 0;
    std::uint32_t m_patchCrc = 0;
    std::string m_metadata;
    std::array<std::size_t, kActionKinds> m_actionCounts{};
};

} // namespace zunk
