#include "files/RomLock.h"

#include <windows.h>

#include "files/FsPath.h"

namespace zunk {

namespace {

// Windows' locks keep every other handle, the store's too, from the bytes they cover: the lock
// is on a byte far past any ROM's end, which nothing reads or writes.
constexpr DWORD kLockOffsetHigh = 0x7FFFFFFF;
constexpr DWORD kLockOffsetLow = 0xFFFFFFF0;

} // namespace

std::intptr_t RomLock::Open(const QString& path)
{
    const HANDLE handle =
        ::CreateFileW(FsPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    return handle == INVALID_HANDLE_VALUE ? -1 : reinterpret_cast<std::intptr_t>(handle);
}

RomLock::Attempt RomLock::TryLock(std::intptr_t handle)
{
    OVERLAPPED place{};
    place.Offset = kLockOffsetLow;
    place.OffsetHigh = kLockOffsetHigh;
    if (::LockFileEx(reinterpret_cast<HANDLE>(handle), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                     &place))
        return Attempt::Taken;
    const DWORD error = ::GetLastError();
    return error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING ? Attempt::Busy : Attempt::NoLocks;
}

void RomLock::Close(std::intptr_t handle)
{
    ::CloseHandle(reinterpret_cast<HANDLE>(handle)); // closing the handle releases its lock
}

} // namespace zunk
