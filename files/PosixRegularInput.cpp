/*
 * Turns a path or standard input into an open descriptor with its identity and size, or into the
 * reason there is none. A path is looked at by stat, refused unless regular, opened, and looked at
 * again through the descriptor; both looks must agree before Keep fills in the result. Standard
 * input has no name to compare, so it is duplicated and only a folder is refused. Where a step
 * after the open fails, the descriptor is closed, so the caller owns one only when the result
 * carries it.
 */
#include "files/RegularInput.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/PosixFileIdentity.h"
#include "files/PosixRetrying.h"

namespace zunk {

namespace {

NotRegular KindOf(mode_t mode)
{
    if (S_ISREG(mode))
        return NotRegular::No;
    if (S_ISDIR(mode))
        return NotRegular::Folder;
    if (S_ISFIFO(mode))
        return NotRegular::Fifo;
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return NotRegular::Device;
    if (S_ISSOCK(mode))
        return NotRegular::Socket;
    return NotRegular::Other;
}

// The status of an open descriptor; on an error, the error noted and the descriptor closed.
bool StatusOf(int fd, struct stat& st, RegularInput& input)
{
    if (::fstat(fd, &st) == 0)
        return true;
    // errno is saved first, as close may overwrite it.
    input.error = errno;
    ::close(fd);
    return false;
}

void Keep(RegularInput& input, int fd, const struct stat& st)
{
    input.descriptor = fd;
    input.identity = IdentityOf(st);
    input.identified = true;
    // For a pipe or a terminal st_size does not tell how many bytes will come, so 0 is stored.
    input.size = S_ISREG(st.st_mode) ? static_cast<std::uint64_t>(st.st_size) : 0;
}

} // namespace

NotRegular NotRegularAt(const std::filesystem::path& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? KindOf(st.st_mode) : NotRegular::No;
}

RegularInput OpenRegularInput(const std::filesystem::path& path, InputAccess access)
{
    RegularInput input;
    struct stat named {};
    if (::stat(path.c_str(), &named) != 0) {
        input.error = errno;
        return input;
    }
    if (input.refused = KindOf(named.st_mode); input.refused != NotRegular::No)
        return input;
    // Without waiting: should a FIFO have taken the name since the look, the open does not block.
    const int mode = (access == InputAccess::Read ? O_RDONLY : O_RDWR) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    const int fd = Retrying([&] { return ::open(path.c_str(), mode); });
    if (fd < 0) {
        input.error = errno;
        return input;
    }
    struct stat opened {};
    if (!StatusOf(fd, opened, input))
        return input;
    input.refused = KindOf(opened.st_mode);
    // A name that now leads to a FIFO or a folder is reported by its kind; replaced is kept for
    // another regular file.
    input.replaced = input.refused == NotRegular::No && IdentityOf(opened) != IdentityOf(named);
    if (input.refused != NotRegular::No || input.replaced) {
        ::close(fd);
        return input;
    }
    if (const int flags = ::fcntl(fd, F_GETFL); flags >= 0)
        (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    Keep(input, fd, opened);
    return input;
}

RegularInput OpenStandardInput()
{
    RegularInput input;
    // The copy shares its read position with stream 0, but closing it leaves stream 0 open.
    const int fd = Retrying([] { return ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0); });
    if (fd < 0) {
        input.error = errno;
        return input;
    }
    struct stat st {};
    if (!StatusOf(fd, st, input))
        return input;
    // A pipe sets refused to Fifo and is still kept, so Opened() and not refused tells whether
    // there is input.
    input.refused = KindOf(st.st_mode);
    if (input.refused == NotRegular::Folder) {
        ::close(fd);
        return input;
    }
    Keep(input, fd, st);
    return input;
}

long long ReadDescriptor(int descriptor, char* buffer, std::size_t size)
{
    return Retrying([&] { return ::read(descriptor, buffer, size); });
}

void CloseDescriptor(int descriptor)
{
    ::close(descriptor);
}

} // namespace zunk
