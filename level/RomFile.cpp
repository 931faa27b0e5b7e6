#include "level/RomFile.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

std::unique_ptr<zunk::RomFileHandle> g_romFile;
std::string g_lastOpenFailure;
zunk::RomFileOpener g_opener;
bool g_flushDeferred = false;

// Checks that [offset, offset + size) lies inside a file that still exists under the name it
// was opened by, before anything is written.
zunk::Status CheckWritableRange(std::uint64_t offset, std::size_t size, std::uint64_t* lengthBefore = nullptr)
{
    if (!g_romFile)
        return zunk::Status::Failure("No ROM file is open.");
    if (!g_romFile->Writable())
        return zunk::Status::Failure("The ROM file can only be read: " + g_romFile->ReadOnlyReason());
    zunk::RomFileState state;
    if (const auto st = g_romFile->State(state); !st.ok())
        return st;
    // A file that is gone from its name, or has another file in its place, is no longer the one
    // the user sees: writing into it would change a file under another name, or none.
    if (state.deleted && state.atPath == zunk::PathNames::Nothing)
        return zunk::Status::Failure("The ROM file has been deleted since it was opened.");
    if (state.deleted || state.atPath != zunk::PathNames::ThisFile)
        return zunk::Status::Failure("The ROM file was moved or replaced since it was opened.");
    // A known limit: another process that truncates the file between this check and the write
    // still sees it grow back to the end of the level.
    if (state.length < offset || state.length - offset < size)
        return zunk::Status::Failure("The ROM file is too short: it has " + std::to_string(state.length)
                                     + " bytes, and the level needs bytes up to offset "
                                     + std::to_string(offset + size - 1) + ".");
    if (lengthBefore)
        *lengthBefore = state.length;
    return zunk::Status::Ok();
}

// After a write of [offset, offset + size) into a file that was `before` bytes long: a length
// that grew, or that now ends exactly where the block does although the file was longer, means
// another program cut the file meanwhile and the write made it longer again. The file is then
// cut back (to its length before, or to the start of the block, as the other program's length is
// not known) and the write counts as failed.
zunk::Status CheckLengthAfterWrite(std::uint64_t offset, std::size_t size, std::uint64_t before)
{
    zunk::RomFileState state;
    if (const auto st = g_romFile->State(state); !st.ok())
        return st;
    const std::uint64_t end = offset + size;
    std::uint64_t cutTo = 0;
    if (state.length > before)
        cutTo = before;
    else if (state.length < before && state.length == end)
        cutTo = offset;
    else
        return zunk::Status::Ok();
    const std::string changed = "Another program changed the length of the ROM file while it was written (from "
                                + std::to_string(before) + " to " + std::to_string(state.length) + " bytes)";
    if (const auto st = g_romFile->Truncate(cutTo); !st.ok())
        return zunk::Status::Failure(changed + ", and it could not be cut back to " + std::to_string(cutTo)
                                     + " bytes: " + st.reason() + ".");
    return zunk::Status::Failure(changed + "; it was cut back to " + std::to_string(cutTo)
                                 + " bytes, so that nothing of this write lies past its end.");
}

// Writes data at offset; a write that fails after a part reached the file puts the previous
// bytes of that part back, so a failed write leaves the file as it was or says where it did not.
zunk::Status WriteOrPutBack(std::uint64_t offset, std::span<const std::uint8_t> data,
                            std::span<const std::uint8_t> previous)
{
    std::size_t written = 0;
    zunk::Status st = g_romFile->WriteAt(offset, data, written);
    if (st.ok() || written == 0)
        return st;
    std::size_t putBack = 0;
    const zunk::Status undo = g_romFile->WriteAt(offset, previous.first(written), putBack);
    if (undo.ok())
        return st;
    return zunk::Status::Failure(st.reason() + ". The part already written could not be put back (" + undo.reason()
                                 + "): the ROM file was partly changed, at offsets " + std::to_string(offset + putBack)
                                 + " to " + std::to_string(offset + written - 1) + "; the rest is as it was.");
}

} // namespace

bool OpenRomFile(const std::filesystem::path& path)
{
    CloseRomFile();
    g_lastOpenFailure.clear();
    std::string reason;
    g_romFile = g_opener ? g_opener(path, reason) : zunk::OpenPlatformRomFile(path, reason);
    if (!g_romFile)
        g_lastOpenFailure = reason.empty() ? "The file could not be opened." : reason;
    return g_romFile != nullptr;
}

std::uint8_t ReadRomByte(std::uint64_t offset)
{
    std::array<std::uint8_t, 1> byte{};
    (void)zunk::ReadRomBlock(offset, byte);
    return byte[0];
}

zunk::Status WriteRomByte(std::uint64_t offset, std::uint8_t value)
{
    const std::array<std::uint8_t, 1> byte{value};
    if (auto st = CheckWritableRange(offset, byte.size()); !st.ok())
        return st;
    std::size_t written = 0;
    return g_romFile->WriteAt(offset, byte, written);
}

void CloseRomFile()
{
    g_romFile.reset();
}

namespace zunk {

bool IsRomFileOpen()
{
    return g_romFile != nullptr;
}

std::optional<FileIdentity> RomFileIdentity()
{
    if (!g_romFile)
        return std::nullopt;
    return g_romFile->Identity();
}

const std::string& LastOpenFailure()
{
    return g_lastOpenFailure;
}

Status RomFileLength(std::uint64_t& length)
{
    length = 0;
    if (!g_romFile)
        return Status::Failure("No ROM file is open.");
    RomFileState state;
    if (auto st = g_romFile->State(state); !st.ok())
        return st;
    length = state.length;
    return Status::Ok();
}

Status ReadRomBlock(std::uint64_t offset, std::span<std::uint8_t> out)
{
    std::fill(out.begin(), out.end(), std::uint8_t{0});
    if (!g_romFile)
        return Status::Failure("No ROM file is open.");
    std::size_t got = 0;
    return g_romFile->ReadAt(offset, out, got);
}

Status WriteRomBlock(std::uint64_t offset, std::span<const std::uint8_t> data)
{
    std::uint64_t lengthBefore = 0;
    if (auto st = CheckWritableRange(offset, data.size(), &lengthBefore); !st.ok())
        return st;
    // What the range holds now, to put back should the write fail halfway.
    std::vector<std::uint8_t> previous(data.size());
    std::size_t got = 0;
    if (auto st = g_romFile->ReadAt(offset, previous, got); !st.ok())
        return Status::Failure("The bytes to be replaced could not be read first: " + st.reason());
    if (got < previous.size())
        return Status::Failure("The ROM file became shorter while it was being saved.");
    // Room for the whole range first: on a full disk a hole inside it would take only part of the write.
    if (auto st = g_romFile->Reserve(offset, data.size()); !st.ok())
        return st;
    if (auto st = WriteOrPutBack(offset, data, previous); !st.ok())
        return st;
    if (auto st = CheckLengthAfterWrite(offset, data.size(), lengthBefore); !st.ok())
        return st;
    return g_flushDeferred ? Status::Ok() : FlushRomFile();
}

void SetRomFlushDeferred(bool deferred)
{
    g_flushDeferred = deferred;
}

Status FlushRomFile()
{
    if (!g_romFile)
        return Status::Failure("No ROM file is open.");
    if (auto st = g_romFile->Flush(); !st.ok())
        return Status::Failure("The bytes were written, but the system could not confirm that they reached the disk: "
                               + st.reason());
    return Status::Ok();
}

void SetRomFileOpener(RomFileOpener opener)
{
    g_opener = std::move(opener);
}

} // namespace zunk
