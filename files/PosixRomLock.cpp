#include "files/RomLock.h"

#include <cerrno>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "files/FileFailure.h"
#include "files/FsPath.h"

namespace zunk {

RomLock::RomLock(const QString& path, const QString& shown, int seconds)
{
    // A descriptor of its own: flock belongs to the open file, and the store's stays untouched.
    // O_NONBLOCK: the ROM was found a regular file, but should a FIFO take its name, no wait.
    const int fd = ::open(FsPath(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return; // the store opened it already; without a second descriptor there is no lock to take
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            m_handle = fd;
            return;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            ::close(fd); // a file system without locks: as before
            return;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            ::close(fd);
            throw FileFailure(shown, RomLockRefusal(seconds));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

RomLock::~RomLock()
{
    if (m_handle >= 0)
        ::close(static_cast<int>(m_handle)); // closing the only descriptor of the open file unlocks it
}

} // namespace zunk
