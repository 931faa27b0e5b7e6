#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "level/LevelLayout.h"
#include "level/RomFileHandle.h"
#include "level/Status.h"

namespace zunk {

// One ROM file, addressed by zero-based byte offsets. Any number may be open at once; the editor's
// one file is one of these behind the free functions below.
class RomFile {
public:
    RomFile() = default;
    RomFile(const RomFile&) = delete;
    RomFile& operator=(const RomFile&) = delete;

    // Opens an existing regular file, closing the one open before; never creates or changes it. A
    // file that can only be read is opened read-only, and writes into it then fail with the reason;
    // with RomFileAccess::ReadOnly it is opened read-only whatever it allows.
    bool Open(const std::filesystem::path& path, RomFileAccess access = RomFileAccess::ReadWriteWherePermitted);
    // Does nothing when none is open.
    void Close();
    bool IsOpen() const { return m_handle != nullptr; }
    // Fails, saying so, while no file is open.
    Status CheckOpen() const;
    // Why the last Open failed (empty after a success).
    const std::string& LastOpenFailure() const { return m_lastOpenFailure; }
    // None while no file is open.
    std::optional<FileIdentity> Identity() const;
    // The current length of the open file, in bytes.
    Status Length(std::uint64_t& length) const;

    // Reads out.size() bytes at offset; bytes past the end of the file read as 0.
    Status ReadBlock(std::uint64_t offset, std::span<std::uint8_t> out) const;
    // Writes data at offset in one transfer and flushes it to the disk; the block must lie wholly
    // inside the file, which never changes length, and the file must still be the one its name
    // names. A write that fails leaves the file as it was, or the reason says which bytes changed.
    // Should another program change the file's length while the block is written (cut it short, so
    // that the write would make it grow again), the file is cut back so that nothing of the block
    // lies past the end another program left, and the write fails.
    Status WriteBlock(std::uint64_t offset, std::span<const std::uint8_t> data);

    // The 336 bytes of level n (1..112) at LevelOffset(n), as ReadBlock and WriteBlock move them.
    Status ReadLevel(int n, std::span<std::uint8_t, kPackedLevelSize> packed) const;
    Status WriteLevel(int n, std::span<const std::uint8_t, kPackedLevelSize> packed);

    // While deferred, WriteBlock leaves its data to Flush, so that many blocks cost one flush; the
    // caller must then flush before it tells anyone the data is written. Off at first.
    void SetFlushDeferred(bool deferred) { m_flushDeferred = deferred; }
    // Forces every block written so far to the disk.
    Status Flush();

private:
    Status CheckWritableRange(std::uint64_t offset, std::size_t size, std::uint64_t* lengthBefore = nullptr) const;
    Status CheckLengthAfterWrite(std::uint64_t offset, std::size_t size, std::uint64_t before);
    Status WriteOrPutBack(std::uint64_t offset, std::span<const std::uint8_t> data,
                          std::span<const std::uint8_t> previous);

    std::unique_ptr<RomFileHandle> m_handle;
    std::string m_lastOpenFailure;
    bool m_flushDeferred = false;
};

} // namespace zunk

// The editor's ROM file, one for the process: the RomFile that LoadLevel and SaveLevel read and
// write, as the tools read and write theirs.

// Opens an existing regular file as the ROM file; never creates or changes it. A file that can
// only be read is opened read-only, and saves into it then fail with the reason.
bool OpenRomFile(const std::filesystem::path& path);
// Kept as the store's designed byte access, though LoadLevel and SaveLevel move whole levels.
// Byte at offset; 0 past the end of the file, on a read error or with no file open.
std::uint8_t ReadRomByte(std::uint64_t offset);
// Writes one byte at offset, only inside the file (the file never grows).
zunk::Status WriteRomByte(std::uint64_t offset, std::uint8_t value);
// Closes the ROM file; does nothing when none is open.
void CloseRomFile();

namespace zunk {

// The file OpenRomFile opened; closed while none is.
RomFile& ProcessRomFile();
// Replaces how every RomFile opens files from now on (tests inject faults through it); an empty
// opener restores the platform's.
void SetRomFileOpener(RomFileOpener opener);

} // namespace zunk
