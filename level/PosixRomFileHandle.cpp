#include "level/PosixRomFileHandle.h"

#if !defined(_WIN32)

#include <cerrno>
#include <climits>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zunk {

namespace {

std::string ErrnoText(int error)
{
    return std::system_category().message(error);
}

// O_NONBLOCK keeps a FIFO or device from blocking the open before we can see it is no regular file.
int OpenNoBlock(const std::filesystem::path& path, int mode)
{
    int fd;
    do {
        fd = ::open(path.c_str(), mode | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

bool IsWriteRefusal(int error)
{
    return error == EACCES || error == EROFS || error == EPERM || error == ETXTBSY;
}

} // namespace

PosixRomFileHandle::PosixRomFileHandle(int fd, bool writable, std::string readOnlyReason)
    : m_fd(fd), m_writable(writable), m_readOnlyReason(std::move(readOnlyReason))
{
}

PosixRomFileHandle::~PosixRomFileHandle()
{
    ::close(m_fd);
}

std::unique_ptr<RomFileHandle> PosixRomFileHandle::Open(const std::filesystem::path& path, std::string& reason)
{
    if (path.empty()) {
        reason = "No file name was given.";
        return nullptr;
    }
    bool writable = true;
    std::string readOnlyReason;
    int fd = OpenNoBlock(path, O_RDWR);
    if (fd < 0 && IsWriteRefusal(errno)) {
        readOnlyReason = ErrnoText(errno);
        writable = false;
        fd = OpenNoBlock(path, O_RDONLY);
    }
    if (fd < 0) {
        reason = ErrnoText(errno);
        return nullptr;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        reason = S_ISDIR(st.st_mode) ? "It is a folder, not a file." : "It is not a regular file.";
        ::close(fd);
        return nullptr;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return std::make_unique<PosixRomFileHandle>(fd, writable, std::move(readOnlyReason));
}

Status PosixRomFileHandle::ReadAt(std::uint64_t offset, std::span<std::uint8_t> out, std::size_t& got)
{
    got = 0;
    while (got < out.size()) {
        const ssize_t n = ::pread(m_fd, out.data() + got, out.size() - got, static_cast<off_t>(offset + got));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return Status::Failure(ErrnoText(errno));
        }
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    return Status::Ok();
}

Status PosixRomFileHandle::WriteAt(std::uint64_t offset, std::span<const std::uint8_t> data)
{
    if (!m_writable)
        return Status::Failure(m_readOnlyReason);
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::pwrite(m_fd, data.data() + done, data.size() - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return Status::Failure(ErrnoText(errno));
        }
        if (n == 0)
            return Status::Failure("The system wrote nothing.");
        done += static_cast<std::size_t>(n);
    }
    return Status::Ok();
}

Status PosixRomFileHandle::Flush()
{
#if defined(__APPLE__)
    const int rc = ::fsync(m_fd);
#else
    const int rc = ::fdatasync(m_fd);
#endif
    return rc == 0 ? Status::Ok() : Status::Failure(ErrnoText(errno));
}

Status PosixRomFileHandle::State(RomFileState& state)
{
#if defined(__linux__) && defined(STATX_SIZE)
    // Only the length and the link count: a stat that reads the timestamps makes the kernel keep
    // fine-grained ones for the next write, and each save's flush then costs a third more.
    struct statx sx {};
    if (::statx(m_fd, "", AT_EMPTY_PATH, STATX_SIZE | STATX_NLINK, &sx) == 0) {
        state.length = static_cast<std::uint64_t>(sx.stx_size);
        state.deleted = sx.stx_nlink == 0;
        return Status::Ok();
    }
    if (errno != ENOSYS && errno != EINVAL && errno != EPERM)
        return Status::Failure(ErrnoText(errno));
    // An older kernel, or a sandbox that refuses statx: the plain stat tells the same.
#endif
    struct stat st {};
    if (::fstat(m_fd, &st) != 0)
        return Status::Failure(ErrnoText(errno));
    state.length = static_cast<std::uint64_t>(st.st_size);
    state.deleted = st.st_nlink == 0;
    return Status::Ok();
}

std::unique_ptr<RomFileHandle> OpenPlatformRomFile(const std::filesystem::path& path, std::string& reason)
{
    return PosixRomFileHandle::Open(path, reason);
}

} // namespace zunk

#endif
