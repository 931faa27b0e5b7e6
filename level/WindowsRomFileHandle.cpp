/*
 * Implements the ROM file handle on Win32, compiled only on Windows. Open settles once whether the
 * file can be written, records its identity and absolute path, and passes the handle to an object
 * whose destructor closes it. Reads and writes loop until the whole span is done, giving the
 * position with each call, so callers may use them in any order. State compares the open file with
 * whatever its path names at that moment. System failures come back as a Status, or as a reason
 * from Open, with the system's message text.
 */
#include "level/WindowsRomFileHandle.h"

#if defined(_WIN32)

#include <system_error>

#include <windows.h>

#include "files/WindowsFileIdentity.h"
#include "level/RomFileReasons.h"

namespace zunk {

namespace {

// Reads the thread's last error, so it must run before any other Win32 call that could replace
// that value.
std::string LastErrorText()
{
    return std::system_category().message(static_cast<int>(::GetLastError()));
}

// Sharing leaves out FILE_SHARE_DELETE, so while this handle is open Windows refuses other
// programs' attempts to delete or rename the file, though they may still read and write it.
HANDLE OpenExisting(const std::filesystem::path& path, DWORD access)
{
    return ::CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool IdentityOf(HANDLE h, FileIdentity& identity)
{
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(h, &info))
        return false;
    identity = zunk::IdentityOf(info);
    return true;
}

OVERLAPPED At(std::uint64_t offset)
{
    OVERLAPPED ov{};
    // OVERLAPPED holds the offset in two 32-bit halves: 0x100000010 becomes Offset 0x10 and
    // OffsetHigh 1.
    ov.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
    ov.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return ov;
}

} // namespace

WindowsRomFileHandle::WindowsRomFileHandle(void* handle, FileIdentity identity, std::filesystem::path path,
                                           bool writable, std::string readOnlyReason)
    : m_handle(handle), m_identity(identity), m_path(std::move(path)), m_writable(writable),
      m_readOnlyReason(std::move(readOnlyReason))
{}

WindowsRomFileHandle::~WindowsRomFileHandle()
{
    ::CloseHandle(static_cast<HANDLE>(m_handle));
}

std::unique_ptr<RomFileHandle> WindowsRomFileHandle::Open(const std::filesystem::path& path, std::string& reason,
                                                          RomFileAccess access)
{
    if (path.empty()) {
        reason = kNoFileNameReason;
        return nullptr;
    }
    bool writable = access == RomFileAccess::ReadWriteWherePermitted;
    std::string readOnlyReason = writable ? std::string() : std::string(kOpenedReadOnlyReason);
    HANDLE h = OpenExisting(path, writable ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ);
    // Only a denied access leads to a second try for reading alone; another error, such as a
    // missing file or a sharing violation, fails the open.
    if (writable && h == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_ACCESS_DENIED) {
        // Taken before the second open, which would overwrite the error; WriteAt later returns
        // this text as its reason.
        readOnlyReason = LastErrorText();
        writable = false;
        h = OpenExisting(path, GENERIC_READ);
    }
    if (h == INVALID_HANDLE_VALUE) {
        reason = LastErrorText();
        return nullptr;
    }
    if (::GetFileType(h) != FILE_TYPE_DISK) {
        reason = kNotRegularReason;
        ::CloseHandle(h);
        return nullptr;
    }
    FileIdentity identity;
    if (!IdentityOf(h, identity)) {
        // The message is fetched before CloseHandle, which may change the last error.
        reason = LastErrorText();
        ::CloseHandle(h);
        return nullptr;
    }
    // Kept absolute, so that what the path names can be asked again whatever the working folder.
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    // If the path cannot be made absolute, it is kept as given and the open still succeeds.
    return std::make_unique<WindowsRomFileHandle>(h, identity, error ? path : std::move(absolute), writable,
                                                  std::move(readOnlyReason));
}

Status WindowsRomFileHandle::ReadAt(std::uint64_t offset, std::span<std::uint8_t> out, std::size_t& got)
{
    got = 0;
    while (got < out.size()) {
        OVERLAPPED ov = At(offset + got);
        DWORD n = 0;
        if (!::ReadFile(static_cast<HANDLE>(m_handle), out.data() + got, static_cast<DWORD>(out.size() - got), &n,
                        &ov)) {
            // A positioned read starting at or past the end fails with this error, which counts as
            // a short read. Asking for 8 bytes at offset 6 of a 10-byte file gets 4, then meets
            // the end at offset 10 and returns Ok with got at 4.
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

Status WindowsRomFileHandle::Reserve(std::uint64_t, std::size_t)
{
    // Files here are not sparse unless someone marked them so; nothing to set aside.
    return Status::Ok();
}

Status WindowsRomFileHandle::WriteAt(std::uint64_t offset, std::span<const std::uint8_t> data, std::size_t& written)
{
    written = 0;
    if (!m_writable)
        return Status::Failure(m_readOnlyReason);
    while (written < data.size()) {
        OVERLAPPED ov = At(offset + written);
        DWORD n = 0;
        if (!::WriteFile(static_cast<HANDLE>(m_handle), data.data() + written,
                         static_cast<DWORD>(data.size() - written), &n, &ov)) {
            // Counts what the failing call still wrote, so the caller knows how far the file was
            // changed.
            written += n;
            return Status::Failure(LastErrorText());
        }
        // Without this check, a call that succeeds but writes nothing would repeat forever.
        if (n == 0)
            return Status::Failure(kWroteNothingReason);
        written += n;
    }
    return Status::Ok();
}

Status WindowsRomFileHandle::Flush()
{
    return ::FlushFileBuffers(static_cast<HANDLE>(m_handle)) ? Status::Ok() : Status::Failure(LastErrorText());
}

Status WindowsRomFileHandle::Truncate(std::uint64_t length)
{
    LARGE_INTEGER end{};
    end.QuadPart = static_cast<LONGLONG>(length);
    const HANDLE handle = static_cast<HANDLE>(m_handle);
    // SetEndOfFile cuts at the file pointer, so that is moved first. The moved pointer does not
    // disturb ReadAt or WriteAt, which pass their own offsets.
    if (!::SetFilePointerEx(handle, end, nullptr, FILE_BEGIN) || !::SetEndOfFile(handle))
        return Status::Failure(LastErrorText());
    return Status::Ok();
}

Status WindowsRomFileHandle::State(RomFileState& state)
{
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(static_cast<HANDLE>(m_handle), &info))
        return Status::Failure(LastErrorText());
    // The high half is widened before the shift, as shifting a 32-bit value by 32 is undefined.
    state.length = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    state.deleted = info.nNumberOfLinks == 0;

    // What the name holds now, asked without any access to the file's data.
    const HANDLE atPath =
        ::CreateFileW(m_path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (atPath == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        // Only a missing file or folder proves that the name is gone; after any other error the
        // answer is unknown, so State fails, with length and deleted already filled in.
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND)
            return Status::Failure(LastErrorText());
        state.atPath = PathNames::Nothing;
        return Status::Ok();
    }
    FileIdentity identity;
    const bool known = IdentityOf(atPath, identity);
    const std::string why = known ? std::string() : LastErrorText();
    ::CloseHandle(atPath);
    if (!known)
        return Status::Failure(why);
    // A folder now at the path also counts as another file, since FILE_FLAG_BACKUP_SEMANTICS lets
    // the query open folders.
    state.atPath = identity == m_identity ? PathNames::ThisFile : PathNames::AnotherFile;
    return Status::Ok();
}

std::unique_ptr<RomFileHandle> OpenPlatformRomFile(const std::filesystem::path& path, std::string& reason,
                                                   RomFileAccess access)
{
    return WindowsRomFileHandle::Open(path, reason, access);
}

} // namespace zunk

#endif
