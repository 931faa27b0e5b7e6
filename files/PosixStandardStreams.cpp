/*
 * Fills closed standard streams with /dev/null and makes a write past the file-size limit fail as
 * an error. OpenClosedStandardStreams goes through 0, 1 and 2 and stops at the first it cannot
 * fill, leaving the words to Complain.
 */
#include "files/StandardStreams.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "files/PosixRetrying.h"

namespace zunk {

namespace {

bool IsClosed(int fd)
{
    // Only EBADF means closed; after another failure the stream counts as open.
    return ::fcntl(fd, F_GETFD) == -1 && errno == EBADF;
}

void Complain(int error)
{
    if (IsClosed(STDERR_FILENO))
        return;
    const std::string message = std::string("zunk-cli: a closed standard stream could not be opened on /dev/null: ")
                                + std::strerror(error) + "; nothing was done\n";
    (void)!::write(STDERR_FILENO, message.data(), message.size());
}

} // namespace

bool OpenClosedStandardStreams()
{
    // In order: open() takes the lowest free number, which is then the closed stream's own.
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        // With 0 and 2 closed, the first open gives 0, stream 1 is passed over, and the second
        // open gives 2.
        if (!IsClosed(fd))
            continue;
        // Not close-on-exec: these are standard streams like any others.
        const int opened = Retrying([fd] { return ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY); });
        if (opened < 0) {
            Complain(errno);
            return false;
        }
        // Should open() give another number after all, dup2 puts the null device on fd and the
        // spare descriptor is closed.
        if (opened != fd) {
            const int error = ::dup2(opened, fd) < 0 ? errno : 0;
            ::close(opened);
            if (error != 0) {
                Complain(error);
                return false;
            }
        }
    }
    return true;
}

StandardStreamsAsBytes::StandardStreamsAsBytes()
{
    std::signal(SIGXFSZ, SIG_IGN);
}

StandardStreamsAsBytes::~StandardStreamsAsBytes() = default;

} // namespace zunk
