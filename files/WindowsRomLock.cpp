#include "files/RomLock.h"

#include <chrono>
#include <thread>

#include <windows.h>

#include "files/FileFailure.h"
#include "files/FsPath.h"

namespace zunk {

namespace {

// Windows' locks keep every other handle, the store's too, from the bytes they cover: the lock
// is on a byte far past any ROM's end, which nothing reads or writes.
constexpr DWORD kLockOffsetHigh = 0x7FFFFFFF;
constexpr DWORD kLockOffsetLow = 0xFFFFFFF0;

} // namespace

RomLock::RomLock(const QString& path, const QString& shown, int seconds)
{
    const HANDLE handle =
        ::CreateFileW(FsPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return; // the store opened it already; without a second handle there is no lock to take
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        OVERLAPPED place{};
        place.Offset = kLockOffsetLow;
        place.OffsetHigh = kLockOffsetHigh;
        if (::LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &place)) {
            m_handle = reinterpret_cast<std::intptr_t>(handle);
            return;
        }
        if (::GetLastError() != ERROR_LOCK_VIOLATION && ::GetLastError() != ERROR_IO_PENDING) {
            ::CloseHandle(handle); // a file system without locks: as before
            return;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            ::CloseHandle(handle);
            throw FileFailure(shown, RomLockRefusal(seconds));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

RomLock::~RomLock()
{
    if (m_handle != -1)
        ::CloseHandle(reinterpret_cast<HANDLE>(m_handle)); // closing the handle releases its lock
}

} // namespace zunk
