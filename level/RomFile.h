#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

#include "level/RomFileHandle.h"
#include "level/Status.h"

// The one ROM file of the process, addressed by zero-based byte offsets.

// Opens an existing regular file as the ROM file; never creates or changes it. A file that can
// only be read is opened read-only, and saves into it then fail with the reason.
bool OpenRomFile(const std::filesystem::path& path);
// Byte at offset; 0 past the end of the file, on a read error or with no file open.
std::uint8_t ReadRomByte(std::uint64_t offset);
// Writes one byte at offset, only inside the file (the file never grows).
zunk::Status WriteRomByte(std::uint64_t offset, std::uint8_t value);
// Closes the ROM file; does nothing when none is open.
void CloseRomFile();

namespace zunk {

// True while a ROM file is open.
bool IsRomFileOpen();
// The file open now; none while no file is open.
std::optional<FileIdentity> RomFileIdentity();
// Why the last OpenRomFile failed (empty after a success).
const std::string& LastOpenFailure();
// The current length of the open file, in bytes.
Status RomFileLength(std::uint64_t& length);
// Reads out.size() bytes at offset; bytes past the end of the file read as 0.
Status ReadRomBlock(std::uint64_t offset, std::span<std::uint8_t> out);
// Writes data at offset in one transfer and flushes it to the disk; the block must lie wholly
// inside the file, which never changes length, and the file must still be the one its name
// names. A write that fails leaves the file as it was, or the reason says which bytes changed.
// Should another program change the file's length while the block is written (cut it short, so
// that the write would make it grow again), the file is cut back so that nothing of the block
// lies past the end another program left, and the write fails.
Status WriteRomBlock(std::uint64_t offset, std::span<const std::uint8_t> data);
// While deferred, WriteRomBlock leaves its data to FlushRomFile, so that many blocks cost one
// flush; the caller must then flush before it tells anyone the data is written. Off by default.
void SetRomFlushDeferred(bool deferred);
// Forces every block written so far to the disk.
Status FlushRomFile();
// Replaces how files are opened (tests inject faults through it); an empty opener restores the platform's.
void SetRomFileOpener(RomFileOpener opener);

} // namespace zunk
