#pragma once

#include <cstdint>

#include "formats/RomSizeLimit.h"

namespace zunk {

// The largest file the patch commands read or build is the largest ROM.
inline constexpr std::uint64_t kMaxPatchedFileSize = kMaxRomFileSize;

// The largest patch apply and info read: one of the largest file plus room for its headers,
// actions and metadata. create never writes more than the target and a few dozen bytes.
inline constexpr std::uint64_t kMaxPatchFileSize = kMaxPatchedFileSize + (1ull << 20);

// IPS offsets have 3 bytes: no record can start at or beyond 16 MiB.
inline constexpr std::uint64_t kMaxIpsFileSize = 16ull << 20;

} // namespace zunk
