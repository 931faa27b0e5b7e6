#include "cli/WholeFile.h"

#include <QFileInfo>

#if defined(_WIN32)
#include <QSaveFile>
#else
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace zunk::cli {

namespace {

FormatError Refusal(const QString& shownName)
{
    return FormatError(shownName, QStringLiteral("already exists; nothing was written (--force replaces it)"));
}

} // namespace

#if defined(_WIN32)

bool WriteWholeFile(const QString& path, const QString& shownName, const QByteArray& bytes, bool replace,
                    FormatError& error)
{
    if (!replace && QFileInfo::exists(path)) {
        error = Refusal(shownName);
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        error = FormatError(shownName, file.errorString() + QStringLiteral("; nothing was written"));
        return false;
    }
    return true;
}

#else

namespace {

QString ErrnoText(int error)
{
    return QString::fromStdString(std::system_category().message(error));
}

bool WriteAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<std::size_t>(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// Moves the finished temporary file to its name; without `replace` it fails with EEXIST when the
// name is taken, even by a file that appeared after the first check.
int MoveIntoPlace(const std::string& from, const std::string& to, bool replace)
{
    if (replace)
        return ::rename(from.c_str(), to.c_str());
#if defined(__linux__) && defined(RENAME_NOREPLACE)
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return -1;
#endif
    // A hard link refuses an existing name too; the temporary name then goes.
    if (::link(from.c_str(), to.c_str()) != 0)
        return -1;
    ::unlink(from.c_str());
    return 0;
}

} // namespace

// QSaveFile would do most of this, but it ignores a failed flush to the disk and cannot refuse to
// replace a file that appears while it writes, so the few system calls are made here.
bool WriteWholeFile(const QString& path, const QString& shownName, const QByteArray& bytes, bool replace,
                    FormatError& error)
{
    const QFileInfo info(path);
    if (info.isDir()) {
        error = FormatError(shownName, QStringLiteral("is a folder; nothing was written"));
        return false;
    }
    if (!replace && (info.exists() || info.isSymLink())) {
        error = Refusal(shownName);
        return false;
    }
    const std::string target = QFile::encodeName(info.absoluteFilePath()).toStdString();
    const std::string folder = QFile::encodeName(info.absolutePath()).toStdString();
    std::string temporary = folder + "/." + QFile::encodeName(info.fileName()).toStdString() + ".XXXXXX";

    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        error = FormatError(shownName, ErrnoText(errno) + QStringLiteral("; nothing was written"));
        return false;
    }
    // A new file gets the usual permissions, a replaced one keeps its own.
    struct stat existing {};
    mode_t mode = 0;
    if (::stat(target.c_str(), &existing) == 0) {
        mode = existing.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    int failure = 0;
    errno = 0;
    if (::fchmod(fd, mode) != 0 || !WriteAll(fd, bytes) || ::fsync(fd) != 0)
        failure = errno ? errno : EIO;
    if (::close(fd) != 0 && failure == 0)
        failure = errno;
    if (failure == 0 && MoveIntoPlace(temporary, target, replace) != 0)
        failure = errno;
    if (failure != 0) {
        ::unlink(temporary.c_str());
        error = failure == EEXIST
                    ? Refusal(shownName)
                    : FormatError(shownName, ErrnoText(failure) + QStringLiteral("; nothing was written"));
        return false;
    }
    // The rename itself reaches the disk with the folder.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

#endif

} // namespace zunk::cli
