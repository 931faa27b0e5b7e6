#include "level/PosixRomFileHandle.h"

#if !defined(_WIN32)

#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
#include <optional>
#include <string_view>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/PosixFileIdentity.h"
#include "files/RegularInput.h"
#include "level/RomFileReasons.h"
#if defined(__linux__)
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#endif

namespace zunk {

namespace {

std::string ErrnoText(int error)
{
    return std::system_category().message(error);
}

bool IsWriteRefusal(int error)
{
    return error == EACCES || error == EROFS || error == EPERM || error == ETXTBSY;
}

#if defined(__linux__)
// File systems whose "files" are the kernel's controls and reports: they look like regular files
// with a length, but a write there sets the thing they stand for (an interface's MTU, a firmware
// variable), and a read may wait forever. The magic numbers are those of linux/magic.h; the
// header lacks a few, so the table holds them all.
struct PseudoFileSystem {
    unsigned long magic;
    std::string_view name;
};
constexpr std::array<PseudoFileSystem, 24> kPseudoFileSystems{{
    {0x9fa0, "proc"},           {0x62656572, "sysfs"},       {0x64626720, "debugfs"},      {0x74726163, "tracefs"},
    {0x73636673, "securityfs"}, {0x27e0eb, "cgroup"},        {0x63677270, "cgroup2"},      {0x7655821, "resctrl"},
    {0xcafe4a11, "bpf"},        {0x6165676C, "pstore"},      {0xde5e81e4, "efivarfs"},     {0x62656570, "configfs"},
    {0x65735543, "fusectl"},    {0x42494e4d, "binfmt_misc"}, {0xf97cff8c, "selinuxfs"},    {0x43415d53, "smackfs"},
    {0x5a3c69f0, "apparmorfs"}, {0x19800202, "mqueue"},      {0xabba1974, "xenfs"},        {0x9fa2, "usbfs"},
    {0x1cd1, "devpts"},         {0x6e736673, "nsfs"},        {0x09041934, "anon_inodefs"}, {0x444d4142, "dmabuf"},
}};

// The name of the kernel interface fd lies on, or empty for a file system that stores files.
std::string_view PseudoFileSystemOf(int fd)
{
    struct statfs fs {};
    if (::fstatfs(fd, &fs) != 0)
        return {};
    for (const PseudoFileSystem& pseudo : kPseudoFileSystems) {
        if (static_cast<unsigned long>(fs.f_type) == pseudo.magic)
            return pseudo.name;
    }
    return {};
}
#endif

// A write past the file-size limit (ulimit -f) raises SIGXFSZ, whose default ends the process
// with every edit lost; ignored, the write fails with EFBIG and the save is reported like any
// other. A handler someone else installed is left alone.
void IgnoreFileSizeSignal()
{
    static const bool ignored = [] {
        struct sigaction current {};
        if (::sigaction(SIGXFSZ, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
            struct sigaction ignore {};
            ignore.sa_handler = SIG_IGN;
            sigemptyset(&ignore.sa_mask);
            ::sigaction(SIGXFSZ, &ignore, nullptr);
        }
        return true;
    }();
    (void)ignored;
}

bool IsMissing(int error)
{
    return error == ENOENT || error == ENOTDIR;
}

// The file that path names now; none when nothing is there.
Status IdentityAtPath(const std::filesystem::path& path, std::optional<FileIdentity>& found)
{
    found.reset();
#if defined(__linux__) && defined(STATX_INO)
    // The inode number alone (the device always comes): no timestamps, as in State().
    struct statx sx {};
    if (::statx(AT_FDCWD, path.c_str(), 0, STATX_INO, &sx) == 0) {
        found = IdentityOf(sx);
        return Status::Ok();
    }
    if (IsMissing(errno))
        return Status::Ok();
    if (errno != ENOSYS && errno != EINVAL && errno != EPERM)
        return Status::Failure(ErrnoText(errno));
#endif
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        found = IdentityOf(st);
        return Status::Ok();
    }
    return IsMissing(errno) ? Status::Ok() : Status::Failure(ErrnoText(errno));
}

} // namespace

PosixRomFileHandle::PosixRomFileHandle(int fd, FileIdentity identity, std::filesystem::path path, bool writable,
                                       std::string readOnlyReason)
    : m_fd(fd), m_identity(identity), m_path(std::move(path)), m_writable(writable),
      m_readOnlyReason(std::move(readOnlyReason))
{}

PosixRomFileHandle::~PosixRomFileHandle()
{
    ::close(m_fd);
}

std::unique_ptr<RomFileHandle> PosixRomFileHandle::Open(const std::filesystem::path& path, std::string& reason,
                                                        RomFileAccess access)
{
    if (path.empty()) {
        reason = kNoFileNameReason;
        return nullptr;
    }
    bool writable = access == RomFileAccess::ReadWriteWherePermitted;
    std::string readOnlyReason = writable ? std::string() : std::string(kOpenedReadOnlyReason);
    // Looked at before it is opened: a FIFO, device or socket is refused unopened.
    RegularInput opened = OpenRegularInput(path, writable ? InputAccess::ReadWrite : InputAccess::Read);
    if (writable && !opened.Opened() && IsWriteRefusal(opened.error)) {
        readOnlyReason = ErrnoText(opened.error);
        writable = false;
        opened = OpenRegularInput(path, InputAccess::Read);
    }
    if (!opened.Opened()) {
        if (opened.refused == NotRegular::Folder)
            // As the open for writing a folder says, as this said before a folder was looked at first.
            reason = writable ? ErrnoText(EISDIR) : "It is a folder, not a file.";
        else if (opened.refused != NotRegular::No)
            reason = kNotRegularReason;
        else if (opened.replaced)
            reason = "It was replaced by another file while it was opened.";
        else
            reason = ErrnoText(opened.error);
        return nullptr;
    }
    const int fd = opened.descriptor;
#if defined(__linux__)
    if (const std::string_view pseudo = PseudoFileSystemOf(fd); !pseudo.empty()) {
        reason = "It is a file of the kernel's " + std::string(pseudo) + " interface, not a file that stores data.";
        ::close(fd);
        return nullptr;
    }
#endif
    if (writable)
        IgnoreFileSizeSignal();
    // Kept absolute, so that what the path names can be asked again whatever the working folder.
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return std::make_unique<PosixRomFileHandle>(fd, opened.identity, error ? path : std::move(absolute), writable,
                                                std::move(readOnlyReason));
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

Status PosixRomFileHandle::Reserve(std::uint64_t offset, std::size_t size)
{
#if defined(__linux__)
    if (!m_writable || size == 0)
        return Status::Ok();
    // Only a range with a hole needs room: reserving blocks that exist costs a journal commit
    // on ext4, a third more per save. A file system that cannot tell reports no hole.
    const off_t hole = ::lseek(m_fd, static_cast<off_t>(offset), SEEK_HOLE);
    if (hole < 0 || static_cast<std::uint64_t>(hole) >= offset + size)
        return Status::Ok();
    int rc;
    do {
        rc = ::fallocate(m_fd, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(offset), static_cast<off_t>(size));
    } while (rc != 0 && errno == EINTR);
    // Where reserving is not supported the write goes ahead; the store puts back what a failed
    // write leaves.
    if (rc != 0 && errno != EOPNOTSUPP && errno != ENOSYS)
        return Status::Failure(ErrnoText(errno));
#else
    (void)offset;
    (void)size;
#endif
    return Status::Ok();
}

Status PosixRomFileHandle::WriteAt(std::uint64_t offset, std::span<const std::uint8_t> data, std::size_t& written)
{
    written = 0;
    if (!m_writable)
        return Status::Failure(m_readOnlyReason);
    while (written < data.size()) {
        const ssize_t n =
            ::pwrite(m_fd, data.data() + written, data.size() - written, static_cast<off_t>(offset + written));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return Status::Failure(ErrnoText(errno));
        }
        if (n == 0)
            return Status::Failure(kWroteNothingReason);
        written += static_cast<std::size_t>(n);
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

Status PosixRomFileHandle::Truncate(std::uint64_t length)
{
    int rc;
    do {
        rc = ::ftruncate(m_fd, static_cast<off_t>(length));
    } while (rc != 0 && errno == EINTR);
    return rc == 0 ? Status::Ok() : Status::Failure(ErrnoText(errno));
}

Status PosixRomFileHandle::PathState(PathNames& names) const
{
    std::optional<FileIdentity> atPath;
    if (auto st = IdentityAtPath(m_path, atPath); !st.ok())
        return st;
    names = !atPath ? PathNames::Nothing : *atPath == m_identity ? PathNames::ThisFile : PathNames::AnotherFile;
    return Status::Ok();
}

Status PosixRomFileHandle::State(RomFileState& state)
{
    bool known = false;
#if defined(__linux__) && defined(STATX_SIZE)
    // Only the length and the link count: a stat that reads the timestamps makes the kernel keep
    // fine-grained ones for the next write, and each save's flush then costs a third more.
    struct statx sx {};
    if (::statx(m_fd, "", AT_EMPTY_PATH, STATX_SIZE | STATX_NLINK, &sx) == 0) {
        state.length = static_cast<std::uint64_t>(sx.stx_size);
        state.deleted = sx.stx_nlink == 0;
        known = true;
    } else if (errno != ENOSYS && errno != EINVAL && errno != EPERM) {
        return Status::Failure(ErrnoText(errno));
    }
    // An older kernel, or a sandbox that refuses statx: the plain stat tells the same.
#endif
    if (!known) {
        struct stat st {};
        if (::fstat(m_fd, &st) != 0)
            return Status::Failure(ErrnoText(errno));
        state.length = static_cast<std::uint64_t>(st.st_size);
        state.deleted = st.st_nlink == 0;
    }
    return PathState(state.atPath);
}

std::unique_ptr<RomFileHandle> OpenPlatformRomFile(const std::filesystem::path& path, std::string& reason,
                                                   RomFileAccess access)
{
    return PosixRomFileHandle::Open(path, reason, access);
}

} // namespace zunk

#endif
