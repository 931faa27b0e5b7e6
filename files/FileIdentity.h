#pragma once

#include <cstdint>

namespace zunk {

// Which file an open handle or a path refers to: device and inode on POSIX systems, volume
// serial number and file index on Windows. Two names of one file (links) share it. Each
// platform computes it in one place (PosixFileIdentity.h, WindowsFileIdentity.h).
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t file = 0;

    bool operator==(const FileIdentity&) const = default;
};

} // namespace zunk
