// The editor's one ROM file: a RomFile for the whole process behind the store's free functions.

#include <array>

#include "level/RomFile.h"

namespace {

zunk::RomFile& TheRomFile()
{
    // Built on the first call, so start-up code in other source files can already use it.
    static zunk::RomFile file;
    return file;
}

} // namespace

bool OpenRomFile(const std::filesystem::path& path)
{
    return TheRomFile().Open(path);
}

std::uint8_t ReadRomByte(std::uint64_t offset)
{
    std::array<std::uint8_t, 1> byte{};
    (void)TheRomFile().ReadBlock(offset, byte);
    // The status is dropped, so 0 may be a stored byte or a failed read; ReadRomBlock reports
    // which.
    return byte[0];
}

zunk::Status WriteRomByte(std::uint64_t offset, std::uint8_t value)
{
    // Leaves the byte unflushed even when flushing is not deferred; FlushRomFile forces it to the
    // disk.
    return TheRomFile().WriteByte(offset, value);
}

void CloseRomFile()
{
    TheRomFile().Close();
}

namespace zunk {

bool IsRomFileOpen()
{
    return TheRomFile().IsOpen();
}

std::optional<FileIdentity> RomFileIdentity()
{
    return TheRomFile().Identity();
}

const std::string& LastOpenFailure()
{
    // The reference is to the shared object's own string, which the next OpenRomFile changes.
    return TheRomFile().LastOpenFailure();
}

Status RomFileLength(std::uint64_t& length)
{
    return TheRomFile().Length(length);
}

Status ReadRomBlock(std::uint64_t offset, std::span<std::uint8_t> out)
{
    return TheRomFile().ReadBlock(offset, out);
}

Status WriteRomBlock(std::uint64_t offset, std::span<const std::uint8_t> data)
{
    return TheRomFile().WriteBlock(offset, data);
}

void SetRomFlushDeferred(bool deferred)
{
    // Switching deferral off flushes nothing by itself, and the setting outlasts closing and
    // reopening the file.
    TheRomFile().SetFlushDeferred(deferred);
}

Status FlushRomFile()
{
    return TheRomFile().Flush();
}

} // namespace zunk
