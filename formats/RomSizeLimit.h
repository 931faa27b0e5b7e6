#pragma once

#include <cstdint>

namespace zunk {

// The largest ROM file any command reads: an NES image is a few hundred KiB and the largest boards
// a few MiB, so 64 MiB leaves room while a file (or a patch's claim) of gigabytes is refused before
// anything is allocated or compared for it.
inline constexpr std::uint64_t kMaxRomFileSize = 64ull << 20;

} // namespace zunk
