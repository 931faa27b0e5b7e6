#include "files/FileLook.h"

#include <cerrno>
#include <string>

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/PosixFileIdentity.h"
#include "files/PosixRetrying.h"

namespace zunk {

namespace {

FileLook LookOf(const struct stat& st)
{
    return {IdentityOf(st), S_ISREG(st.st_mode), static_cast<std::uint64_t>(st.st_size),
            static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

bool operator==(const FileLook& a, const FileLook& b)
{
    return a.identity == b.identity && a.regular == b.regular && a.size == b.size && a.modified == b.modified;
}

// A descriptor for reading the place again, closed when it goes; -1 when it cannot be opened.
class Reopened {
public:
    explicit Reopened(const FilePlace& place)
    {
        // A stream may be open for writing only: its file is opened again through the system's
        // view of the process's descriptors, which gives a description of its own.
        const std::string path = place.stream >= 0 ? "/proc/self/fd/" + std::to_string(place.stream)
                                                   : QFile::encodeName(place.path).toStdString();
        const int flags =
            O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (place.stream < 0 && !place.followLink ? O_NOFOLLOW : 0);
        m_fd = Retrying([&] { return ::open(path.c_str(), flags); });
    }
    ~Reopened()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Reopened(const Reopened&) = delete;
    Reopened& operator=(const Reopened&) = delete;

    // Whether it is open and the very file looked at, unchanged.
    bool Is(const FileLook& look) const
    {
        struct stat st {};
        return m_fd >= 0 && ::fstat(m_fd, &st) == 0 && LookOf(st) == look;
    }
    // Reads up to size bytes at offset; the count, or -1.
    ssize_t ReadAt(char* out, std::size_t size, off_t offset) const
    {
        std::size_t got = 0;
        while (got < size) {
            const ssize_t n = ::pread(m_fd, out + got, size - got, offset + static_cast<off_t>(got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return -1;
            if (n == 0)
                break;
            got += static_cast<std::size_t>(n);
        }
        return static_cast<ssize_t>(got);
    }

private:
    int m_fd = -1;
};

} // namespace

std::optional<FileLook> LookAtPath(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return LookOf(st);
}

std::optional<FileLook> LookAtStandardStream(int stream)
{
    struct stat st {};
    if (::fstat(stream, &st) != 0)
        return std::nullopt;
    return LookOf(st);
}

bool SameBytes(const FilePlace& a, const FileLook& aLook, const FilePlace& b, const FileLook& bLook)
{
    const Reopened first(a);
    const Reopened second(b);
    if (!first.Is(aLook) || !second.Is(bLook))
        return true;
    // Both sizes are that of an input, which zunk-cli has read whole: the comparison is bounded.
    off_t offset[2] = {0, 0};
    return SameBlocks([&](int which, char* buffer, std::size_t size) -> long long {
        const ssize_t n = (which == 0 ? first : second).ReadAt(buffer, size, offset[which]);
        if (n > 0)
            offset[which] += static_cast<off_t>(n);
        return n;
    });
}

} // namespace zunk
