#include "level/WindowsRomFileHandle.h"

#if defined(_WIN32)

#include <system_error>

#include <windows.h>

namespace zunk {

namespace {

std::string LastErrorText()
{
    return std::system_category().message(static_cast<int>(::GetLastError()));
}

HANDLE OpenExisting(const std::filesystem::path& path, DWORD access)
{
    return ::CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
}

OVERLAPPED At(std::uint64_t offset)
{
    OVERLAPPED ov{};
    ov.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
    ov.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return ov;
}

} // namespace

WindowsRomFileHandle::WindowsRomFileHandle(void* handle, bool writable, std::string readOnlyReason)
    : m_handle(handle), m_writable(writable), m_readOnlyReason(std::move(readOnlyReason))
{
}

WindowsRomFileHandle::~WindowsRomFileHandle()
{
    ::CloseHandle(static_cast<HANDLE>(m_handle));
}

std::unique_ptr<RomFileHandle> WindowsRomFileHandle::Open(const std::filesystem::path& path, std::string& reason)
{
    if (path.empty()) {
        reason = "No file name was given.";
        return nullptr;
    }
    bool writable = true;
    std::string readOnlyReason;
    HANDLE h = OpenExisting(path, GENERIC_READ | GENERIC_WRITE);
    if (h == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_ACCESS_DENIED) {
        readOnlyReason = LastErrorText();
        writable = false;
        h = OpenExisting(path, GENERIC_READ);
    }
    if (h == INVALID_HANDLE_VALUE) {
        reason = LastErrorText();
        return nullptr;
    }
    if (::GetFileType(h) != FILE_TYPE_DISK) {
        reason = "It is not a regular file.";
        ::CloseHandle(h);
        return nullptr;
    }
    return std::make_unique<WindowsRomFileHandle>(h, writable, std::move(readOnlyReason));
}

Status WindowsRomFileHandle::ReadAt(std::uint64_t offset, std::span<std::uint8_t> out, std::size_t& got)
{
    got = 0;
    while (got < out.size()) {
        OVERLAPPED ov = At(offset + got);
        DWORD n = 0;
        if (!::ReadFile(static_cast<HANDLE>(m_handle), out.data() + got, static_cast<DWORD>(out.size() - got), &n,
                        &ov)) {
            if (::GetLastError() == ERROR_HANDLE_EOF)
                break;
            return Status::Failure(LastErrorText());
        }
        if (n == 0)
            break;
        got += n;
    }
    return Status::Ok();
}

Status WindowsRomFileHandle::WriteAt(std::uint64_t offset, std::span<const std::uint8_t> data)
{
    if (!m_writable)
        return Status::Failure(m_readOnlyReason);
    std::size_t done = 0;
    while (done < data.size()) {
        OVERLAPPED ov = At(offset + done);
        DWORD n = 0;
        if (!::WriteFile(static_cast<HANDLE>(m_handle), data.data() + done, static_cast<DWORD>(data.size() - done),
                         &n, &ov))
            return Status::Failure(LastErrorText());
        if (n == 0)
            return Status::Failure("The system wrote nothing.");
        done += n;
    }
    return Status::Ok();
}

Status WindowsRomFileHandle::Flush()
{
    return ::FlushFileBuffers(static_cast<HANDLE>(m_handle)) ? Status::Ok() : Status::Failure(LastErrorText());
}

Status WindowsRomFileHandle::State(RomFileState& state)
{
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(static_cast<HANDLE>(m_handle), &info))
        return Status::Failure(LastErrorText());
    state.length = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    state.deleted = info.nNumberOfLinks == 0;
    return Status::Ok();
}

std::unique_ptr<RomFileHandle> OpenPlatformRomFile(const std::filesystem::path& path, std::string& reason)
{
    return WindowsRomFileHandle::Open(path, reason);
}

} // namespace zunk

#endif
