#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace zunk {

// Makes a small BPS patch that turns source into target: unchanged stretches as SourceRead,
// changed bytes as TargetRead, and SourceCopy or TargetCopy wherever a copy from elsewhere costs
// fewer bytes than the bytes themselves (moved data, repeated values). Throws PatchError for a
// file over kMaxPatchedFileSize.
class BpsWriter {
public:
    static std::vector<std::uint8_t> Create(std::span<const std::uint8_t> source, std::span<const std::uint8_t> target,
                                            std::string_view metadata = {});
};

} // namespace zunk
