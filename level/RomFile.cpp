#include "level/RomFile.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <utility>

namespace {

std::unique_ptr<zunk::RomFileHandle> g_romFile;
std::string g_lastOpenFailure;
zunk::RomFileOpener g_opener;
std::uint64_t g_openCount = 0;

// Checks that [offset, offset + size) lies inside a file that still exists, before anything is written.
zunk::Status CheckWritableRange(std::uint64_t offset, std::size_t size)
{
    if (!g_romFile)
        return zunk::Status::Failure("No ROM file is open.");
    if (!g_romFile->Writable())
        return zunk::Status::Failure("The ROM file can only be read: " + g_romFile->ReadOnlyReason());
    zunk::RomFileState state;
    if (const auto st = g_romFile->State(state); !st.ok())
        return st;
    if (state.deleted)
        return zunk::Status::Failure("The ROM file has been deleted since it was opened.");
    if (state.length < offset || state.length - offset < size)
        return zunk::Status::Failure("The ROM file is too short: it has " + std::to_string(state.length)
                                     + " bytes, and the level needs bytes up to offset "
                                     + std::to_string(offset + size - 1) + ".");
    return zunk::Status::Ok();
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
    else
        ++g_openCount;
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
    return g_romFile->WriteAt(offset, byte);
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

std::uint64_t RomFileGeneration()
{
    return g_romFile ? g_openCount : 0;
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
    if (auto st = CheckWritableRange(offset, data.size()); !st.ok())
        return st;
    if (auto st = g_romFile->WriteAt(offset, data); !st.ok())
        return st;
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
