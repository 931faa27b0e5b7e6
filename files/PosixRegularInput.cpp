#include "files/RegularInput.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/PosixFileIdentity.h"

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
    int fd;
    do {
        fd = ::open(path.c_str(), mode);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        input.error = errno;
        return input;
    }
    struct stat opened {};
    if (::fstat(fd, &opened) != 0) {
        input.error = errno;
        ::close(fd);
        return input;
    }
    input.refused = KindOf(opened.st_mode);
    input.replaced = input.refused == NotRegular::No && IdentityOf(opened) != IdentityOf(named);
    if (input.refused != NotRegular::No || input.replaced) {
        ::close(fd);
        return input;
    }
    if (const int flags = ::fcntl(fd, F_GETFL); flags >= 0)
        (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    input.descriptor = fd;
    input.identity = IdentityOf(opened);
    input.identified = true;
    input.size = static_cast<std::uint64_t>(opened.st_size);
    return input;
}

RegularInput OpenStandardInput()
{
    RegularInput input;
    int fd;
    do {
        fd = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        input.error = errno;
        return input;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        input.error = errno;
        ::close(fd);
        return input;
    }
    input.refused = KindOf(st.st_mode);
    if (input.refused == NotRegular::Folder) {
        ::close(fd);
        return input;
    }
    input.descriptor = fd;
    input.identity = IdentityOf(st);
    input.identified = true;
    input.size = S_ISREG(st.st_mode) ? static_cast<std::uint64_t>(st.st_size) : 0;
    return input;
}

long long ReadDescriptor(int descriptor, char* buffer, std::size_t size)
{
    ssize_t got;
    do {
        got = ::read(descriptor, buffer, size);
    } while (got < 0 && errno == EINTR);
    return got;
}

void CloseDescriptor(int descriptor)
{
    ::close(descriptor);
}

} // namespace zunk
