#include "files/OutputFiles.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

#include "files/FileFailure.h"
#include "files/Interruptions.h"
#include "files/OutputFileWords.h"
#include "files/PathSyntax.h"
#include "files/PosixFileIdentity.h"
#include "files/PosixRetrying.h"
#include "files/StreamAliases.h"
#include "files/TemporaryNames.h"

namespace zunk {

using namespace outputs;

namespace {

QString ErrnoText(int error)
{
    return QString::fromStdString(std::system_category().message(error));
}

FileLook LookOf(const struct stat& st)
{
    return {IdentityOf(st), S_ISREG(st.st_mode), static_cast<std::uint64_t>(st.st_size),
            static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

// A descriptor closed when it goes.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    ~Descriptor() { Reset(); }
    Descriptor(Descriptor&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept
    {
        if (this != &other) {
            Reset();
            m_fd = std::exchange(other.m_fd, -1);
        }
        return *this;
    }
    int Get() const { return m_fd; }
    bool IsOpen() const { return m_fd >= 0; }
    // Closes now, for the error close reports.
    int Close()
    {
        const int rc = m_fd >= 0 ? ::close(m_fd) : 0;
        m_fd = -1;
        return rc;
    }

private:
    void Reset()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }
    int m_fd;
};

// 0666 less the umask: what a new file gets.
mode_t NewFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
}

// What a name of the folder is now, looked at without following a link.
struct Existing {
    bool exists = false;
    // What the file that replaces it gets: its own bits when it is the user's (never setuid,
    // setgid or sticky), otherwise those of a new file, as the one who planted it could still
    // change a file of theirs.
    mode_t permissions = 0;
};

// Refuses anything but a missing name or, with `replace`, a regular file that is not an input;
// `path` reaches the same name, for reading a look-alike's bytes.
Existing Inspect(int folder, const QByteArray& name, const QString& path, const QString& shown, bool replace,
                 const CommandInputs& inputs, mode_t newFileMode)
{
    struct stat st {};
    if (::fstatat(folder, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT)
            return {};
        throw FileFailure(shown, ErrnoText(errno) + kNothingWritten);
    }
    if (const CommandInputs::Match match = inputs.FindAlias(LookOf(st), FilePlace{path, false}))
        throw FileFailure(shown, SameFile(match));
    RefuseStandardStreamAt(LookOf(st), FilePlace{path, false}, shown);
    if (S_ISLNK(st.st_mode))
        throw FileFailure(shown, QStringLiteral("is a symbolic link; nothing was written (zunk-cli replaces only "
                                                "a regular file, and never writes through a link)"));
    if (S_ISDIR(st.st_mode))
        throw FileFailure(shown, FolderRefusal());
    if (!S_ISREG(st.st_mode)) {
        if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
            throw FileFailure(shown, DeviceRefusal());
        const QString kind = S_ISFIFO(st.st_mode)   ? QStringLiteral("a FIFO")
                             : S_ISSOCK(st.st_mode) ? QStringLiteral("a socket")
                                                    : QStringLiteral("not a regular file");
        throw FileFailure(shown, QStringLiteral("is %1; nothing was written (zunk-cli replaces only a regular file; "
                                                "-o - writes to standard output)")
                                     .arg(kind));
    }
    if ((st.st_mode & 0222) == 0)
        throw FileFailure(shown, ReadOnlyRefusal());
    if (!replace)
        throw FileFailure(shown, Refusal());
    return Existing{true, st.st_uid == ::geteuid() ? static_cast<mode_t>(st.st_mode & 0777) : newFileMode};
}

// The folder as the system resolves the path, or none when it does not exist.
Descriptor OpenFolder(const QByteArray& path, const QString& shown)
{
    // Read access lets the folder be flushed; a folder that may only be searched is still written into.
    int fd = Retrying([&] { return ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
#if defined(O_PATH)
    if (fd < 0 && errno == EACCES)
        fd = Retrying([&] { return ::open(path.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC); });
#endif
    if (fd >= 0)
        return Descriptor(fd);
    if (errno == ENOENT)
        return Descriptor();
    throw FileFailure(shown, errno == ENOTDIR ? NotAFolder() : ErrnoText(errno) + kNothingWritten);
}

std::string RandomSuffix()
{
    static std::mt19937_64 rng{std::random_device{}()};
    static const char kDigits[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string suffix(8, 'x');
    for (char& c : suffix)
        c = kDigits[rng() % (sizeof kDigits - 1)];
    return suffix;
}

// A name of the folder for the moment between a file's writing and its move into place, removed
// on an interrupting signal while it exists.
class TemporaryName {
public:
    TemporaryName() = default;
    TemporaryName(const TemporaryName&) = delete;
    TemporaryName& operator=(const TemporaryName&) = delete;
    ~TemporaryName() { Remove(); }

    // Picks a fresh name beside `target` and calls make(name) until it does not fail with EEXIST.
    int Make(int folder, const QByteArray& target, const auto& make)
    {
        for (int attempt = 0; attempt < 100; ++attempt) {
            m_name = "." + target.left(200).toStdString() + "." + RandomSuffix();
            m_slot = TemporaryNames::Register(folder, m_name.c_str());
            m_folder = folder;
            const int rc = make(m_name.c_str());
            if (rc >= 0)
                return rc;
            const int error = errno;
            TemporaryNames::Release(m_slot);
            m_name.clear();
            if (error != EEXIST) {
                errno = error;
                return -1;
            }
        }
        errno = EEXIST;
        return -1;
    }
    const char* Name() const { return m_name.c_str(); }
    // The name was moved to its place: nothing to remove any more.
    void Forget()
    {
        TemporaryNames::Release(m_slot);
        m_name.clear();
    }
    void Remove()
    {
        if (m_name.empty())
            return;
        ::unlinkat(m_folder, m_name.c_str(), 0);
        Forget();
    }

private:
    int m_folder = -1;
    int m_slot = -1;
    std::string m_name;
};

// One file on its way: written to a temporary file of the folder, unnamed where the system can.
struct Pending {
    const OutputFile* file = nullptr;
    QByteArray name;
    QString shown;
    bool replace = false; // it may take the place of a regular file
    Existing existing;
    Descriptor fd;
    bool unnamed = false;    // O_TMPFILE: it has no name until it is linked
    TemporaryName temporary; // the named temporary file, or an unnamed one's name before its rename
    // What taking its name did, so that an interruption can take it back.
    enum class Placed {
        No,
        New,       // the name was free: it goes again
        Exchanged, // the replaced file now has the temporary name, and gets its own back
        Replaced,  // the replaced file is gone (the file system cannot swap two names)
    } placed = Placed::No;
};

bool WriteBytes(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<std::size_t>(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0) {
            errno = EIO;
            return false;
        }
        done += n;
    }
    return true;
}

void Create(int folder, Pending& pending, mode_t newFileMode)
{
#if defined(O_TMPFILE)
    const int fd = Retrying([&] { return ::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666); });
    if (fd >= 0) {
        pending.fd = Descriptor(fd);
        pending.unnamed = true;
    } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOENT) {
        throw FileFailure(pending.shown, ErrnoText(errno) + kNothingWritten);
    }
#endif
    if (!pending.fd.IsOpen()) {
        const int named = pending.temporary.Make(folder, pending.name, [folder](const char* name) {
            return Retrying([&] { return ::openat(folder, name, O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666); });
        });
        if (named < 0)
            throw FileFailure(pending.shown, ErrnoText(errno) + kNothingWritten);
        pending.fd = Descriptor(named);
    }
    // A new file has 0666 less the umask from its making; a replaced one of the user's gets its
    // own bits, unless the file system keeps none (FAT through FUSE has no chmod at all).
    if (pending.existing.exists && pending.existing.permissions != newFileMode
        && ::fchmod(pending.fd.Get(), pending.existing.permissions) != 0 && errno != ENOSYS && errno != EOPNOTSUPP)
        throw FileFailure(pending.shown, ErrnoText(errno) + kNothingWritten);
    if (!WriteBytes(pending.fd.Get(), pending.file->bytes))
        throw FileFailure(pending.shown, ErrnoText(errno) + kNothingWritten);
}

// Threads that wait on the disk at once: the disk serves many waits together much faster than one
// after another. Measured on an export of every level as maps: 16 flushes at a time take half as
// long as 4 did.
constexpr std::size_t kDiskThreads = 16;

// Calls each(i) for every i below count, on up to kDiskThreads threads, this one among them.
void OnDiskThreads(std::size_t count, const auto& each)
{
    std::atomic<std::size_t> next{0};
    const auto some = [&] {
        for (std::size_t i; (i = next++) < count;)
            each(i);
    };
    std::vector<std::thread> helpers;
    try {
        for (std::size_t i = 1; i < std::min(count, kDiskThreads); ++i)
            helpers.emplace_back(some);
    } catch (const std::system_error&) {
        // No more threads to be had: those there are do it all.
    }
    some();
    for (std::thread& helper : helpers)
        helper.join();
}

// Every file's bytes reach the disk before any file takes its name. The write-back of every file
// is started first, and then several threads flush them, so that each flush is asked for before
// the others are waited for and the disk takes them as one batch. (One syncfs of the file system
// would cost about the same, but it also waits for whatever any other program has left to write
// there: 0.9 s once, for an export of 60 ms, on a busy machine.)
void FlushAll(std::vector<Pending>& pending)
{
#if defined(__linux__)
    for (Pending& p : pending)
        ::sync_file_range(p.fd.Get(), 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
    std::vector<int> errors(pending.size(), 0);
    OnDiskThreads(pending.size(), [&](std::size_t i) {
#if defined(__APPLE__)
        const int rc = Retrying([&] { return ::fsync(pending[i].fd.Get()); });
#else
        const int rc = Retrying([&] { return ::fdatasync(pending[i].fd.Get()); });
#endif
        errors[i] = rc == 0 ? 0 : errno;
    });
    for (std::size_t i = 0; i < pending.size(); ++i)
        if (errors[i] != 0)
            throw FileFailure(pending[i].shown, ErrnoText(errors[i]) + kNothingWritten);
}

// The file a name holds, kept without opening it (no device or FIFO is opened, no link followed),
// so that it outlives its replacing: freeing a file's blocks can wait for the disk (a file system
// that discards them does), and a rename that drops the last reference waits inside the folder's
// lock, one file after another. None where the system has no such reference.
Descriptor HoldReplaced(int folder, const QByteArray& name)
{
#if defined(O_PATH)
    return Descriptor(::openat(folder, name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
#else
    (void)folder;
    (void)name;
    return Descriptor();
#endif
}

int LinkUnnamed(int fd, int folder, const char* name)
{
#if defined(AT_EMPTY_PATH)
    // Directly where the process may (it needs CAP_DAC_READ_SEARCH), else through /proc.
    static bool direct = true;
    if (direct) {
        if (::linkat(fd, "", folder, name, AT_EMPTY_PATH) == 0)
            return 0;
        if (errno != ENOENT && errno != EPERM && errno != EINVAL)
            return -1;
        direct = false;
    }
#endif
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    return ::linkat(AT_FDCWD, self.c_str(), folder, name, AT_SYMLINK_FOLLOW);
}

// Gives the finished file its name. Without `replace` the system refuses a name that is taken,
// also by a file that appeared after the check. A file replaced (`exists`) keeps the temporary
// name where the system can swap the two names at once, until the command is over.
int MoveIntoPlace(int folder, Pending& p, bool replace, bool exists)
{
    if (p.unnamed && !replace) {
        if (LinkUnnamed(p.fd.Get(), folder, p.name.constData()) != 0)
            return -1;
        p.placed = Pending::Placed::New;
        return 0;
    }
    if (p.unnamed) {
        // A link cannot replace a name: a temporary name first, then the rename replaces the old file at once.
        if (p.temporary.Make(folder, p.name, [&](const char* name) { return LinkUnnamed(p.fd.Get(), folder, name); })
            < 0)
            return -1;
    }
    if (replace) {
#if defined(__linux__) && defined(RENAME_EXCHANGE)
        if (exists) {
            if (::renameat2(folder, p.temporary.Name(), folder, p.name.constData(), RENAME_EXCHANGE) == 0) {
                p.placed = Pending::Placed::Exchanged;
                return 0;
            }
            if (errno == ENOENT)
                exists = false; // gone since it was looked at: the rename takes a free name
            else if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
                return -1;
        }
#endif
        if (::renameat(folder, p.temporary.Name(), folder, p.name.constData()) != 0)
            return -1;
        p.temporary.Forget();
        p.placed = exists ? Pending::Placed::Replaced : Pending::Placed::New;
        return 0;
    }
    p.placed = Pending::Placed::New;
#if defined(__linux__) && defined(RENAME_NOREPLACE)
    if (::renameat2(folder, p.temporary.Name(), folder, p.name.constData(), RENAME_NOREPLACE) == 0) {
        p.temporary.Forget();
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        p.placed = Pending::Placed::No;
        return -1;
    }
#endif
    // A hard link refuses an existing name too; the temporary name then goes.
    if (::linkat(folder, p.temporary.Name(), folder, p.name.constData(), 0) == 0) {
        p.temporary.Remove();
        return 0;
    }
    // FAT, also through FUSE, has neither hard links nor a rename that refuses a taken name: the
    // name is looked at and then taken by a rename. Only a file another program makes under the
    // same name in that instant could be replaced.
    if (errno == EPERM || errno == EOPNOTSUPP || errno == ENOSYS || errno == EMLINK) {
        struct stat there {};
        if (::fstatat(folder, p.name.constData(), &there, AT_SYMLINK_NOFOLLOW) == 0) {
            errno = EEXIST;
        } else if (errno == ENOENT && ::renameat(folder, p.temporary.Name(), folder, p.name.constData()) == 0) {
            p.temporary.Forget();
            return 0;
        }
    }
    p.placed = Pending::Placed::No;
    return -1;
}

// Takes back, the last first, what giving the files their names did: a new name goes (while it
// still holds the file written here), a replaced file gets its name back. Returns what stays as
// it was written, each with why.
Stayed TakeBack(int folder, std::vector<Pending>& pending)
{
    Stayed stayed;
    for (auto it = pending.rbegin(); it != pending.rend(); ++it) {
        Pending& p = *it;
        switch (std::exchange(p.placed, Pending::Placed::No)) {
        case Pending::Placed::No:
            break;
        case Pending::Placed::New: {
            struct stat ours {};
            struct stat there {};
            if (::fstat(p.fd.Get(), &ours) == 0
                && ::fstatat(folder, p.name.constData(), &there, AT_SYMLINK_NOFOLLOW) == 0
                && LookOf(ours).identity == LookOf(there).identity && ::unlinkat(folder, p.name.constData(), 0) != 0)
                stayed.failed.prepend(QStringLiteral("%1 (%2)").arg(p.shown, ErrnoText(errno)));
            break;
        }
        case Pending::Placed::Exchanged:
            if (::renameat(folder, p.temporary.Name(), folder, p.name.constData()) == 0) {
                p.temporary.Forget();
            } else {
                // The replaced file's bytes are kept under the temporary name, which then stays.
                stayed.failed.prepend(QStringLiteral("%1 (%2; the file it replaced is %3)")
                                          .arg(p.shown, ErrnoText(errno), QFile::decodeName(p.temporary.Name())));
                p.temporary.Forget();
            }
            break;
        case Pending::Placed::Replaced:
            stayed.replaced.prepend(p.shown);
            break;
        }
    }
    return stayed;
}

// Flushes a folder, so that the names in it reach the disk; false when the system says it did not.
bool FlushFolder(const QByteArray& path)
{
    const Descriptor fd(Retrying([&] { return ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }));
    return !fd.IsOpen() || ::fsync(fd.Get()) == 0 || errno == EBADF || errno == EINVAL;
}

// The folders one write made, outermost first. Unless kept, they are removed again, innermost
// first, each only while it is empty: a failed command leaves no folder behind either.
class MadeFolders {
public:
    MadeFolders() = default;
    MadeFolders(const MadeFolders&) = delete;
    MadeFolders& operator=(const MadeFolders&) = delete;
    ~MadeFolders()
    {
        for (auto it = m_paths.rbegin(); it != m_paths.rend(); ++it)
            ::rmdir(it->constData());
    }

    // Makes each missing folder of path in turn ("a", "a/b", "a/b/c"), every part resolved by the
    // system as the path says, links and ".." included. Throws FileFailure.
    void Make(const QByteArray& path)
    {
        for (qsizetype end = 1; end <= path.size(); ++end) {
            if (end < path.size() && path[end] != '/')
                continue;
            const QByteArray prefix = path.left(end);
            if (prefix.endsWith('/'))
                continue; // "a//b"
            if (::mkdir(prefix.constData(), 0777) == 0) {
                m_paths.push_back(prefix);
                continue;
            }
            if (errno == EEXIST)
                continue; // a folder, or what opening the folder then refuses
            throw FileFailure(QFile::decodeName(prefix),
                              errno == ENOTDIR
                                  ? QStringLiteral("cannot be made, as a part of its path is not a folder")
                                        + kNothingWritten
                                  : QStringLiteral("could not be made: ") + ErrnoText(errno) + kNothingWritten);
        }
    }
    void Keep() { m_paths.clear(); }
    // The folders whose names change when the made ones stay: each made one's parent.
    std::vector<QByteArray> Parents() const
    {
        std::vector<QByteArray> parents;
        for (const QByteArray& path : m_paths) {
            const qsizetype slash = path.lastIndexOf('/');
            parents.push_back(slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash));
        }
        return parents;
    }

private:
    std::vector<QByteArray> m_paths;
};

} // namespace

std::optional<FileLook> OutputFiles::LookToReplace(const QString& path)
{
    const OutputFiles files = ForFile(path, QByteArray());
    try {
        const Descriptor folder = OpenFolder(QFile::encodeName(files.m_folder), files.m_shownFolder);
        struct stat st {};
        if (folder.IsOpen()
            && ::fstatat(folder.Get(), QFile::encodeName(files.m_files.front().name).constData(), &st,
                         AT_SYMLINK_NOFOLLOW)
                   == 0)
            return LookOf(st);
    } catch (const FileFailure&) {
    }
    return std::nullopt;
}

void OutputFiles::Check(bool replace, const CommandInputs& inputs, std::vector<FileFailure>& inTheWay) const
{
    for (const OutputFile& file : m_files)
        if (!IsPlainName(file.name))
            throw FileFailure(Shown(file.name), NamesAFolder());
    const Descriptor folder = OpenFolder(QFile::encodeName(m_folder), ShownFolder());
    if (!folder.IsOpen())
        return; // a new folder holds nothing yet
    const mode_t newFileMode = NewFileMode();
    for (std::size_t i = 0; i < m_files.size(); ++i)
        try {
            Inspect(folder.Get(), QFile::encodeName(m_files[i].name), PathOf(m_files[i].name), Shown(m_files[i].name),
                    Replaces(i, replace), inputs, newFileMode);
        } catch (const FileFailure& refusal) {
            inTheWay.push_back(refusal);
        }
}

void OutputFiles::WriteAll(bool replace, const CommandInputs& inputs) const
{
    Check(replace, inputs);
    // From before the first folder is made until the last name is flushed, SIGINT, SIGTERM and
    // SIGHUP are looked at between the steps: the command then takes back all it did.
    const InterruptionHold hold;
    const auto stopIfInterrupted = [&] {
        if (InterruptionHold::Noted() != 0)
            throw InterruptedAt(InterruptedPlace(), kNothingWritten);
    };
    try {
        const QByteArray folderPath = QFile::encodeName(m_folder);
        // Declared first, so that it goes last: the folders made are empty again once the temporary
        // files have gone.
        MadeFolders made;
        Descriptor folder = OpenFolder(folderPath, ShownFolder());
        if (!folder.IsOpen()) {
            made.Make(folderPath);
            folder = OpenFolder(folderPath, ShownFolder());
            if (!folder.IsOpen())
                throw FileFailure(ShownFolder(), QStringLiteral("could not be made") + kNothingWritten);
        }

        const mode_t newFileMode = NewFileMode();
        std::vector<Pending> pending(m_files.size());
        for (std::size_t i = 0; i < m_files.size(); ++i) {
            stopIfInterrupted();
            Pending& p = pending[i];
            p.file = &m_files[i];
            p.name = QFile::encodeName(m_files[i].name);
            p.shown = Shown(m_files[i].name);
            p.replace = Replaces(i, replace);
            p.existing =
                Inspect(folder.Get(), p.name, PathOf(m_files[i].name), p.shown, p.replace, inputs, newFileMode);
            Create(folder.Get(), p, newFileMode);
        }
        FlushAll(pending);

        std::size_t written = 0;
        // Once a name is taken, an interruption takes back every one taken so far.
        const auto stopAndTakeBack = [&] {
            if (InterruptionHold::Noted() == 0)
                return;
            const Stayed stayed = TakeBack(folder.Get(), pending);
            ::fsync(folder.Get());
            throw InterruptedAt(InterruptedPlace(), TakenBack(written, stayed));
        };
        std::vector<Descriptor> replaced; // the files the names held, let go together at the end
        for (Pending& p : pending) {
            stopAndTakeBack();
            // Looked at again just before: what the name holds now is what the move replaces.
            const auto fail = [&](const QString& message) {
                throw FileFailure(p.shown, AfterWritten(message, written, pending.size()));
            };
            bool exists = false;
            try {
                exists =
                    Inspect(folder.Get(), p.name, PathOf(p.file->name), p.shown, p.replace, inputs, newFileMode).exists;
                if (exists)
                    replaced.push_back(HoldReplaced(folder.Get(), p.name));
            } catch (const FileFailure& failure) {
                fail(failure.Message());
            }
            if (MoveIntoPlace(folder.Get(), p, p.replace, exists) != 0)
                fail(errno == EEXIST ? Refusal() : ErrnoText(errno) + kNothingWritten);
            ++written;
        }
        // The names themselves reach the disk with the folder, and a new folder with its parent.
        const auto unconfirmed = [](const QString& shown) {
            return FileFailure(shown.isEmpty() ? QStringLiteral(".") : shown,
                               QStringLiteral("the files were written, but the system could not confirm that the "
                                              "folder reached the disk: ")
                                   + ErrnoText(errno));
        };
        if (::fsync(folder.Get()) != 0 && errno != EBADF && errno != EINVAL)
            throw unconfirmed(ShownFolder());
        for (const QByteArray& parent : made.Parents())
            if (!FlushFolder(parent))
                throw unconfirmed(QFile::decodeName(parent));
        stopAndTakeBack(); // a signal during the flushes still undoes the command
        made.Keep();
        // The replaced files' temporary names go now; the folder flushed again, so that none comes back.
        bool swapped = false;
        for (Pending& p : pending)
            if (p.placed == Pending::Placed::Exchanged) {
                p.temporary.Remove();
                swapped = true;
            }
        if (swapped)
            ::fsync(folder.Get());
        OnDiskThreads(replaced.size(), [&](std::size_t i) { replaced[i].Close(); });
    } catch (const FileFailure& failure) {
        // A signal noted meanwhile ends the process once the failure is told.
        if (const int signal = InterruptionHold::Take())
            throw Interrupted(signal, failure);
        throw;
    }
}

} // namespace zunk
