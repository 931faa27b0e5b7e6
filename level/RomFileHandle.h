#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "files/FileIdentity.h"
#include "level/Status.h"

namespace zunk {

// What the path the file was opened by names now.
enum class PathNames {
    ThisFile,    // the open file, as when it was opened
    AnotherFile, // the file was moved away or replaced: a save would go where the user no longer looks
    Nothing,     // nothing is there any more
};

// What the store needs to know about the open file before it writes.
struct RomFileState {
    std::uint64_t length = 0;
    bool deleted = false; // no name refers to the file any more
    PathNames atPath = PathNames::ThisFile;
};

// One open ROM file, addressed by absolute byte offsets. This is the seam through which
// tests inject faults; the program uses the platform's own handle.
class RomFileHandle {
public:
    virtual ~RomFileHandle() = default;

    // Reads up to out.size() bytes at offset; `got` is less than requested only at the end of the file.
    virtual Status ReadAt(std::uint64_t offset, std::span<std::uint8_t> out, std::size_t& got) = 0;
    // Makes the file system set aside room for [offset, offset + size) where the file has none
    // (a hole), without changing the length, so that a write there cannot run out of space
    // halfway. Succeeds without doing anything where the file system cannot do it.
    virtual Status Reserve(std::uint64_t offset, std::size_t size) = 0;
    // Writes all of data at offset, or fails; `written` tells how many bytes reached the file
    // either way (a failure may come after a part was written).
    virtual Status WriteAt(std::uint64_t offset, std::span<const std::uint8_t> data, std::size_t& written) = 0;
    // Forces written data to the disk.
    virtual Status Flush() = 0;
    // Cuts the file to `length` bytes, when a write made it longer than another program left it.
    virtual Status Truncate(std::uint64_t length)
    {
        (void)length;
        return Status::Failure("The file cannot be cut back here.");
    }
    // Current length, whether the file was deleted while open, and what its path names now.
    virtual Status State(RomFileState& state) = 0;
    // The file that was opened; it stays the same while the handle is open.
    virtual FileIdentity Identity() const = 0;
    // False when the file could only be opened for reading; ReadOnlyReason() then says why.
    virtual bool Writable() const = 0;
    virtual const std::string& ReadOnlyReason() const = 0;
};

// How a file is opened: for reading and writing, or for reading alone where writing is refused
// (as the editor opens its ROM), or for reading alone (by what only reads it).
enum class RomFileAccess {
    ReadWriteWherePermitted,
    ReadOnly,
};

// Opens an existing regular file without creating, truncating or changing it; null with a reason on
// failure. Anything but a regular file is refused without being opened.
using RomFileOpener = std::function<std::unique_ptr<RomFileHandle>(const std::filesystem::path& path,
                                                                   std::string& reason, RomFileAccess access)>;

// The opener of this platform.
std::unique_ptr<RomFileHandle> OpenPlatformRomFile(const std::filesystem::path& path, std::string& reason,
                                                   RomFileAccess access = RomFileAccess::ReadWriteWherePermitted);

} // namespace zunk
