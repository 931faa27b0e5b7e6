#include "files/RomLock.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "files/FsPath.h"

namespace zunk {

std::intptr_t RomLock::Open(const QString& path)
{
    // A descriptor of its own: flock belongs to the open file, and the store's stays untouched.
    // O_NONBLOCK: the ROM was found a regular file, but should a FIFO take its name, no wait.
    const int fd = ::open(FsPath(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    return fd < 0 ? -1 : fd;
}

RomLock::Attempt RomLock::TryLock(std::intptr_t handle)
{
    if (::flock(static_cast<int>(handle), LOCK_EX | LOCK_NB) == 0)
        return Attempt::Taken;
    return errno == EWOULDBLOCK || errno == EINTR ? Attempt::Busy : Attempt::NoLocks;
}

void RomLock::Close(std::intptr_t handle)
{
    ::close(static_cast<int>(handle)); // closing the only descriptor of the open file unlocks it
}

} // namespace zunk
