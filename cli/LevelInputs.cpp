#include "cli/LevelInputs.h"

#include <algorithm>
#include <map>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "cli/Arguments.h"
#include "cli/CommandFailure.h"
#include "cli/PathSyntax.h"
#include "formats/FormatRegistry.h"
#include "level/LevelLayout.h"
#include "level/RegularInput.h"

#if !defined(_WIN32)
#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include "formats/InputFile.h"
#endif

namespace zunk::cli {

namespace {

QString ReadableList()
{
    return BuiltInFormats().ReadableNames().join(QStringLiteral(", "));
}

const QRegularExpression& LevelFileName()
{
    static const QRegularExpression pattern(QStringLiteral("^level-([0-9]+)\\.([^.]+)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

QString InFolder(const QString& folder, const QString& name)
{
    return JoinPath(folder, name);
}

} // namespace

std::vector<LevelInput> FindFolderInputs(const QString& folder, const std::vector<int>& wanted)
{
    const QFileInfo info(folder);
    if (!info.isDir())
        throw CommandFailure(folder,
                             info.exists() ? QStringLiteral("is not a folder") : QStringLiteral("no such folder"));
    const QDir dir(folder);
    if (!dir.isReadable())
        throw CommandFailure(folder, QStringLiteral("the folder cannot be read"));

    const QRegularExpression& pattern = LevelFileName();
    std::map<int, LevelInput> found;
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& name : names) {
        const QRegularExpressionMatch match = pattern.match(name);
        if (!match.hasMatch())
            continue;
        const LevelFormat* format = BuiltInFormats().ByExtension(match.captured(2));
        if (format == nullptr || !format->CanRead())
            continue; // pictures and other exports that cannot be read back
        const QString shown = InFolder(folder, name);
        bool ok = false;
        const int level = match.captured(1).toInt(&ok);
        if (!ok || !IsLevelNumber(level))
            throw CommandFailure(shown, QString::fromStdString(LevelNumbering()));
        if (const auto known = found.find(level); known != found.end())
            throw CommandFailure(shown, QStringLiteral("level %1 is also given by %2; keep one of them")
                                            .arg(level)
                                            .arg(known->second.shownName));
        found[level] = LevelInput{level, dir.filePath(name), shown, format, true};
    }

    std::vector<LevelInput> inputs;
    if (wanted.empty()) {
        if (found.empty())
            throw CommandFailure(folder, QStringLiteral("holds no level files (level-NNN with the extension %1)")
                                             .arg(BuiltInFormats().ReadableNames().join(QStringLiteral(" or "))));
        for (auto& [level, input] : found)
            inputs.push_back(input);
        return inputs;
    }
    for (int level : wanted) {
        const auto it = found.find(level);
        if (it == found.end())
            throw CommandFailure(
                folder,
                QStringLiteral("has no file for level %1 (%2.txt, for example)").arg(level).arg(LevelBaseName(level)));
        inputs.push_back(it->second);
    }
    return inputs;
}

LevelInput FileInput(int level, const QString& path, const QString& formatName)
{
    const FormatRegistry& registry = BuiltInFormats();
    const LevelFormat* format = nullptr;
    if (!formatName.isEmpty()) {
        format = registry.ByName(formatName);
        if (format == nullptr || !format->CanRead())
            throw CommandFailure(QStringLiteral("-f"),
                                 QStringLiteral("'%1' is not a format levels can be imported from; choose %2")
                                     .arg(formatName, ReadableList()));
    } else if (path == QLatin1String("-")) {
        throw CommandFailure(
            QStringLiteral("standard input"),
            QStringLiteral("has no extension to tell its format; name it with -f (%1)").arg(ReadableList()));
    } else {
        format = registry.ByExtension(QFileInfo(path).suffix());
        if (format == nullptr || !format->CanRead())
            throw CommandFailure(path,
                                 QStringLiteral("the extension does not say a format levels can be imported from (%1); "
                                                "name it with -f")
                                     .arg(ReadableList()));
    }
    if (path == QLatin1String("-"))
        return LevelInput{level, path, QStringLiteral("standard input"), format};
    return LevelInput{level, path, path, format};
}

LevelInput NamedFileInput(const QString& path)
{
    const QRegularExpressionMatch match = LevelFileName().match(QFileInfo(path).fileName());
    bool ok = false;
    const int level = match.hasMatch() ? match.captured(1).toInt(&ok) : 0;
    if (!match.hasMatch())
        throw CommandFailure(path, QStringLiteral("is not a folder, and its name does not say its level "
                                                  "(level-NNN.EXT); give the level: import ROM LEVEL FILE"));
    if (!ok || !IsLevelNumber(level))
        throw CommandFailure(path, QString::fromStdString(LevelNumbering()));
    return FileInput(level, path, QString());
}

#if defined(_WIN32)

bool ReadLevelInput(const LevelInput& input, QByteArray& bytes, std::optional<FileIdentity>& identity,
                    FormatError& error)
{
    identity.reset();
    if (input.fromFolder && !QFileInfo(input.path).isFile()) {
        error = FormatError(input.shownName, QStringLiteral("is not a regular file; a folder's level files must be"));
        return false;
    }
    if (input.path == QLatin1String("-") && !input.fromFolder) {
        QFile in;
        const qint64 limit = input.format->MaxInputSize();
        if (!in.open(stdin, QIODevice::ReadOnly)) {
            error = FormatError(input.shownName, in.errorString());
            return false;
        }
        bytes = in.read(limit + 1);
        if (bytes.size() > limit) {
            error = FormatError(input.shownName,
                                QStringLiteral("more than the %1 bytes an input of this kind may have").arg(limit));
            bytes.clear();
            return false;
        }
        return true;
    }
    return ReadInputFile(input.path, input.shownName, input.format->MaxInputSize(), bytes, error);
}

#else

namespace {

QString TooLarge(qint64 size, qint64 limit)
{
    return QStringLiteral("%1 bytes, more than the %2 an input of this kind may have").arg(size).arg(limit);
}

} // namespace

bool ReadLevelInput(const LevelInput& input, QByteArray& bytes, std::optional<FileIdentity>& identity,
                    FormatError& error)
{
    bytes.clear();
    identity.reset();
    const auto fail = [&](const QString& message) {
        error = FormatError(input.shownName, message);
        bytes.clear();
        return false;
    };
    const auto failWithErrno = [&] { return fail(QString::fromStdString(std::system_category().message(errno))); };
    const qint64 limit = input.format->MaxInputSize();
    int fd = -1;
    if (input.path == QLatin1String("-") && !input.fromFolder) {
        // "-" alone is standard input, whatever it is, read through a copy of its descriptor.
        do {
            fd = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0)
            return failWithErrno();
    } else {
        // Any other name only as a regular file, looked at before it is opened: a FIFO would block.
        const RegularInput opened = OpenRegularInput(QFile::encodeName(input.path).toStdString(), InputAccess::Read);
        if (!opened.Opened()) {
            const bool special = opened.refused != NotRegular::No && opened.refused != NotRegular::Folder;
            return fail(QString::fromStdString(opened.Reason())
                        + (input.fromFolder && special
                               ? QStringLiteral("; a folder's level files must be regular files")
                               : QString()));
        }
        fd = opened.descriptor;
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return failWithErrno();
    if (S_ISDIR(st.st_mode))
        return fail(QStringLiteral("is a folder, not a file"));
    identity = FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    if (S_ISREG(st.st_mode) && st.st_size > limit)
        return fail(TooLarge(st.st_size, limit));
    // No more than limit + 1 bytes: a pipe or device has no size to look at first.
    bytes.resize(limit + 1);
    qint64 got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, static_cast<std::size_t>(bytes.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return failWithErrno();
        if (n == 0)
            break;
        got += n;
    }
    if (got > limit)
        return fail(QStringLiteral("more than the %1 bytes an input of this kind may have").arg(limit));
    bytes.resize(got);
    return true;
}

#endif

} // namespace zunk::cli
