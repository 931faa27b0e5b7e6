#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "level/Status.h"

namespace zunk {

// What the store needs to know about the open file before it writes.
struct RomFileState {
    std::uint64_t length = 0;
    bool deleted = false;  // no name refers to the file any more
};

// One open ROM file, addressed by absolute byte offsets. This is the seam through which
// tests inject faults; the program uses the platform's own handle.
class RomFileHandle {
public:
    virtual ~RomFileHandle() = default;

    // Reads up to out.size() bytes at offset; `got` is less than requested only at the end of the file.
    virtual Status ReadAt(std::uint64_t offset, std::span<std::uint8_t> out, std::size_t& got) = 0;
    // Writes all of data at offset, or fails.
    virtual Status WriteAt(std::uint64_t offset, std::span<const std::uint8_t> data) = 0;
    // Forces written data to the disk.
    virtual Status Flush() = 0;
    // Current length and whether the file was deleted while open.
    virtual Status State(RomFileState& state) = 0;
    // False when the file could only be opened for reading; ReadOnlyReason() then says why.
    virtual bool Writable() const = 0;
    virtual const std::string& ReadOnlyReason() const = 0;
};

// Opens an existing regular file without creating, truncating or changing it; null with a reason on failure.
using RomFileOpener =
    std::function<std::unique_ptr<RomFileHandle>(const std::filesystem::path& path, std::string& reason)>;

// The opener of this platform.
std::unique_ptr<RomFileHandle> OpenPlatformRomFile(const std::filesystem::path& path, std::string& reason);

} // namespace zunk
