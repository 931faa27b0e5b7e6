#include "level/RomFile.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

zunk::RomFileOpener g_opener;

zunk::Status NoSuchLevel(int n)
{
    return zunk::Status::Failure("There is no level " + std::to_string(n) + ": " + zunk::LevelNumbering() + ".");
}

} // namespace

namespace zunk {

bool RomFile::Open(const std::filesystem::path& path, RomFileAccess access)
{
    Close();
    m_lastOpenFailure.clear();
    std::string reason;
    m_handle = g_opener ? g_opener(path, reason, access) : OpenPlatformRomFile(path, reason, access);
    if (!m_handle)
        m_lastOpenFailure = reason.empty() ? "The file could not be opened." : reason;
    return m_handle != nullptr;
}

void RomFile::Close()
{
    m_handle.reset();
}

Status RomFile::CheckOpen() const
{
    return m_handle ? Status::Ok() : Status::Failure("No ROM file is open.");
}

std::optional<FileIdentity> RomFile::Identity() const
{
    if (!m_handle)
        return std::nullopt;
    return m_handle->Identity();
}

Status RomFile::Length(std::uint64_t& length) const
{
    length = 0;
    if (auto st = CheckOpen(); !st.ok())
        return st;
    RomFileState state;
    if (auto st = m_handle->State(state); !st.ok())
        return st;
    length = state.length;
    return Status::Ok();
}

Status RomFile::ReadBlock(std::uint64_t offset, std::span<std::uint8_t> out) const
{
    std::fill(out.begin(), out.end(), std::uint8_t{0});
    if (auto st = CheckOpen(); !st.ok())
        return st;
    std::size_t got = 0;
    return m_handle->ReadAt(offset, out, got);
}

Status RomFile::WriteBlock(std::uint64_t offset, std::span<const std::uint8_t> data)
{
    std::uint64_t lengthBefore = 0;
    if (auto st = CheckWritableRange(offset, data.size(), &lengthBefore); !st.ok())
        return st;
    // What the range holds now, to put back should the write fail halfway.
    std::vector<std::uint8_t> previous(data.size());
    std::size_t got = 0;
    if (auto st = m_handle->ReadAt(offset, previous, got); !st.ok())
        return Status::Failure("The bytes to be replaced could not be read first: " + st.reason());
    if (got < previous.size())
        return Status::Failure("The ROM file became shorter while it was being saved.");
    // Room for the whole range first: on a full disk a hole inside it would take only part of the write.
    if (auto st = m_handle->Reserve(offset, data.size()); !st.ok())
        return st;
    if (auto st = WriteOrPutBack(offset, data, previous); !st.ok())
        return st;
    if (auto st = CheckLengthAfterWrite(offset, data.size(), lengthBefore); !st.ok())
        return st;
    return m_flushDeferred ? Status::Ok() : Flush();
}

Status RomFile::ReadLevel(int n, std::span<std::uint8_t, kPackedLevelSize> packed) const
{
    if (!IsLevelNumber(n)) {
        std::fill(packed.begin(), packed.end(), std::uint8_t{0});
        return NoSuchLevel(n);
    }
    return ReadBlock(static_cast<std::uint64_t>(LevelOffset(n)), packed);
}

Status RomFile::WriteLevel(int n, std::span<const std::uint8_t, kPackedLevelSize> packed)
{
    if (!IsLevelNumber(n))
        return NoSuchLevel(n);
    return WriteBlock(static_cast<std::uint64_t>(LevelOffset(n)), packed);
}

Status RomFile::Flush()
{
    if (auto st = CheckOpen(); !st.ok())
        return st;
    if (auto st = m_handle->Flush(); !st.ok())
        return Status::Failure("The bytes were written, but the system could not confirm that they reached the disk: "
                               + st.reason());
    return Status::Ok();
}

// Checks that [offset, offset + size) lies inside a file that still exists under the name it
// was opened by, before anything is written.
Status RomFile::CheckWritableRange(std::uint64_t offset, std::size_t size, std::uint64_t* lengthBefore) const
{
    if (auto st = CheckOpen(); !st.ok())
        return st;
    if (!m_handle->Writable())
        return Status::Failure("The ROM file can only be read: " + m_handle->ReadOnlyReason());
    RomFileState state;
    if (const auto st = m_handle->State(state); !st.ok())
        return st;
    // A file that is gone from its name, or has another file in its place, is no longer the one
    // the user sees: writing into it would change a file under another name, or none.
    if (state.deleted && state.atPath == PathNames::Nothing)
        return Status::Failure("The ROM file has been deleted since it was opened.");
    if (state.deleted || state.atPath != PathNames::ThisFile)
        return Status::Failure("The ROM file was moved or replaced since it was opened.");
    // A known limit: another process that truncates the file between this check and the write
    // still sees it grow back to the end of the level.
    if (state.length < offset || state.length - offset < size)
        return Status::Failure("The ROM file is too short: it has " + std::to_string(state.length)
                               + " bytes, and the level needs bytes up to offset " + std::to_string(offset + size - 1)
                               + ".");
    if (lengthBefore)
        *lengthBefore = state.length;
    return Status::Ok();
}

// After a write of [offset, offset + size) into a file that was `before` bytes long: a length
// that grew, or that now ends exactly where the block does although the file was longer, means
// another program cut the file meanwhile and the write made it longer again. The file is then
// cut back (to its length before, or to the start of the block, as the other program's length is
// not known) and the write counts as failed.
Status RomFile::CheckLengthAfterWrite(std::uint64_t offset, std::size_t size, std::uint64_t before)
{
    RomFileState state;
    if (const auto st = m_handle->State(state); !st.ok())
        return st;
    const std::uint64_t end = offset + size;
    std::uint64_t cutTo = 0;
    if (state.length > before)
        cutTo = before;
    else if (state.length < before && state.length == end)
        cutTo = offset;
    else
        return Status::Ok();
    const std::string changed = "Another program changed the length of the ROM file while it was written (from "
                                + std::to_string(before) + " to " + std::to_string(state.length) + " bytes)";
    if (const auto st = m_handle->Truncate(cutTo); !st.ok())
        return Status::Failure(changed + ", and it could not be cut back to " + std::to_string(cutTo)
                               + " bytes: " + st.reason() + ".");
    return Status::Failure(changed + "; it was cut back to " + std::to_string(cutTo)
                           + " bytes, so that nothing of this write lies past its end.");
}

// Writes data at offset; a write that fails after a part reached the file puts the previous
// bytes of that part back, so a failed write leaves the file as it was or says where it did not.
Status RomFile::WriteOrPutBack(std::uint64_t offset, std::span<const std::uint8_t> data,
                               std::span<const std::uint8_t> previous)
{
    std::size_t written = 0;
    Status st = m_handle->WriteAt(offset, data, written);
    if (st.ok() || written == 0)
        return st;
    std::size_t putBack = 0;
    const Status undo = m_handle->WriteAt(offset, previous.first(written), putBack);
    if (undo.ok())
        return st;
    return Status::Failure(st.reason() + ". The part already written could not be put back (" + undo.reason()
                           + "): the ROM file was partly changed, at offsets " + std::to_string(offset + putBack)
                           + " to " + std::to_string(offset + written - 1) + "; the rest is as it was.");
}

void SetRomFileOpener(RomFileOpener opener)
{
    g_opener = std::move(opener);
}

} // namespace zunk
