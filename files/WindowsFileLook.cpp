/*
 * Takes the identity, kind, size and write time of a file from an open handle, and compares two
 * files by their bytes. LookAtPath and LookAtStandardStream each find a handle and pass it to
 * LookOfHandle, which gives nothing for an unusable one. SameBytes opens both places anew, checks
 * that they still match the looks its caller took, and lets SameBlocks draw the data through
 * ReadSome. Handles opened here are closed by Closer, while the standard handles are left open.
 */
#include "files/FileLook.h"

#include <windows.h>

#include "files/FsPath.h"
#include "files/WindowsFileIdentity.h"

namespace zunk {

namespace {

// The volume's serial number and the file's index, as the ROM's opener tells them, with the size
// and the last write time in 100 ns steps.
std::optional<FileLook> LookOfHandle(HANDLE handle)
{
    BY_HANDLE_FILE_INFORMATION info{};
    // GetStdHandle gives null when the process has no such stream and INVALID_HANDLE_VALUE when it
    // fails, so both are tested.
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr || !::GetFileInformationByHandle(handle, &info))
        return std::nullopt;
    FileLook look;
    look.identity = IdentityOf(info);
    // A pipe or a console is not FILE_TYPE_DISK; a folder on a disk is, hence the second test.
    look.regular = ::GetFileType(handle) == FILE_TYPE_DISK && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    // The cast comes before the shift, as a 32-bit DWORD cannot be shifted by 32; high 1 and low 5
    // give 4294967301.
    look.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    look.modified = static_cast<std::int64_t>((static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32)
                                              | info.ftLastWriteTime.dwLowDateTime);
    return look;
}

bool operator==(const FileLook& a, const FileLook& b)
{
    // Size and time are compared too, so a file that has grown since the first look no longer
    // matches although its identity does.
    return a.identity == b.identity && a.regular == b.regular && a.size == b.size && a.modified == b.modified;
}

// The place opened again for reading; null when it cannot be.
HANDLE Reopen(const FilePlace& place)
{
    if (place.stream >= 0) {
        const DWORD which = place.stream == 0   ? STD_INPUT_HANDLE
                            : place.stream == 1 ? STD_OUTPUT_HANDLE
                                                : STD_ERROR_HANDLE;
        // The new handle has a file position of its own, so reading through it does not move the
        // stream's.
        const HANDLE handle = ::ReOpenFile(::GetStdHandle(which), GENERIC_READ,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0);
        return handle == INVALID_HANDLE_VALUE ? nullptr : handle;
    }
    // Without followLink the link itself is opened and not its target.
    const DWORD flags = FILE_ATTRIBUTE_NORMAL | (place.followLink ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
    const HANDLE handle =
        ::CreateFileW(FsPath(place.path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, flags, nullptr);
    return handle == INVALID_HANDLE_VALUE ? nullptr : handle;
}

struct Closer {
    HANDLE handle;
    ~Closer()
    {
        if (handle != nullptr)
            ::CloseHandle(handle);
    }
};

// Reads up to size bytes; the count, or -1.
long long ReadSome(HANDLE handle, char* out, DWORD size)
{
    DWORD got = 0;
    // One ReadFile may bring less than was asked: for size 100, reads of 60 and 40 return 100, and
    // 60 followed by 0 returns 60.
    while (got < size) {
        DWORD n = 0;
        if (!::ReadFile(handle, out + got, size - got, &n, nullptr))
            return -1;
        if (n == 0)
            break;
        got += n;
    }
    return got;
}

} // namespace

std::optional<FileLook> LookAtPath(const QString& path)
{
    // FILE_FLAG_BACKUP_SEMANTICS lets a folder be opened too, and only attributes are asked for,
    // so no right to read the data is needed.
    const HANDLE handle = ::CreateFileW(FsPath(path).c_str(), FILE_READ_ATTRIBUTES,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    const Closer closer{handle == INVALID_HANDLE_VALUE ? nullptr : handle};
    return LookOfHandle(handle);
}

std::optional<FileLook> LookAtStandardStream(int stream)
{
    const DWORD which = stream == 0 ? STD_INPUT_HANDLE : stream == 1 ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE;
    return LookOfHandle(::GetStdHandle(which));
}

bool SameBytes(const FilePlace& a, const FileLook& aLook, const FilePlace& b, const FileLook& bLook)
{
    const Closer first{Reopen(a)};
    const Closer second{Reopen(b)};
    const auto firstLook = first.handle ? LookOfHandle(first.handle) : std::nullopt;
    const auto secondLook = second.handle ? LookOfHandle(second.handle) : std::nullopt;
    // In doubt the files count as the same: true also means that a place could not be opened or
    // has changed since its look.
    if (!firstLook || !secondLook || !(*firstLook == aLook) || !(*secondLook == bLook))
        return true;
    return SameBlocks([&](int which, char* buffer, std::size_t size) {
        return ReadSome((which == 0 ? first : second).handle, buffer, static_cast<DWORD>(size));
    });
}

} // namespace zunk
