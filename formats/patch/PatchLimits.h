#pragma once

#include <cstdint>

namespace zunk {

// The largest file the patch commands read or build: an NES image is a few hundred KiB and the
// largest boards a few MiB, so 64 MiB leaves room while a patch that claims gigabytes is refused
// before anything is allocated for it.
inline constexpr std::uint64_t kMaxPatchedFileSize = 64ull << 20;

// The largest patch apply and info read: one of the largest file plus room for its headers,
// actions and metadata. create never writes more than the target and a few dozen bytes.
inline constexpr std::uint64_t kMaxPatchFileSize = kMaxPatchedFileSize + (1ull << 20);

// IPS offsets have 3 bytes: no record can start at or beyond 16 MiB.
inline constexpr std::uint64_t kMaxIpsFileSize = 16ull << 20;

} // namespace zunk
