/*
 * Finds the file an input names, opens it and hands back its bytes, or throws a FormatError under
 * the shown name. Read resolves the name twice, once for opening and once for messages, then looks
 * up the opened file's identity in two lists: m_read supplies bytes already held, and m_opened
 * feeds FilesRead. Both lists grow across calls on the same object.
 */
#include "formats/DiskSideFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <QDir>
#include <QFileInfo>

#include "files/BoundedFile.h"
#include "formats/FormatError.h"

namespace zunk {

namespace {

// What the reader found, in the words a side file's message uses.
QString ErrorText(int error)
{
    switch (error) {
    case ENOENT:
        return QStringLiteral("no such file");
    case ENOTDIR:
        return QStringLiteral("a part of its path is not a folder");
    case ELOOP:
        return QStringLiteral("its path is a loop of symbolic links");
    case EACCES:
    case EPERM:
        return QStringLiteral("permission denied");
    case ENXIO:
        return QStringLiteral("it is not a regular file");
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

QString NotAFile(NotRegular kind)
{
    switch (kind) {
    case NotRegular::No:
        return {};
    case NotRegular::Folder:
        return QStringLiteral("it is a folder, not a file");
    case NotRegular::Device:
        return QStringLiteral("it is a device, not a file");
    case NotRegular::Fifo:
        return QStringLiteral("it is a pipe, not a file");
    case NotRegular::Socket:
        return QStringLiteral("it is a socket, not a file");
    case NotRegular::Other:
        break;
    }
    return QStringLiteral("it is not a regular file");
}

QString WhyNotOpen(const RegularInput& input)
{
    // The error number is the last resort, used only when neither a refusal by kind nor a
    // replacement explains the failure.
    if (input.refused != NotRegular::No)
        return NotAFile(input.refused);
    if (input.replaced)
        return QStringLiteral("it was replaced by another file while it was opened");
    return ErrorText(input.error);
}

} // namespace

QString DiskSideFiles::Beside(const QString& input, const QString& name)
{
    if (QFileInfo(name).isAbsolute())
        return name;
    const QString folder = QFileInfo(input).path();
    // For "maps/a.txt" and "b.bin" this gives "maps/b.bin"; for plain "a.txt" the folder is "."
    // and the name stays "b.bin", without a "./" in front.
    return folder == QLatin1String(".") ? name : QDir(folder).filePath(name);
}

SideFiles::File DiskSideFiles::Read(const QString& inputPath, const QString& inputShown, const QString& name,
                                    qint64 limit)
{
    File read{Beside(inputPath, name), Beside(inputShown, name), {}, 0, {}};
    const auto cannot = [&](const QString& why) { return FormatError(read.shownName, why); };
    BoundedFile file;
    if (!file.Open(read.path))
        throw cannot(WhyNotOpen(file.Opening()));
    read.identity = file.Opening().identity;
    read.size = static_cast<qint64>(file.Opening().size);
    const auto same = [&](const auto& other) { return other.identity == read.identity; };
    // Matching by identity finds the same file under another name, so the names are this call's
    // while size and bytes come from the first reading.
    if (const auto known = std::find_if(m_read.begin(), m_read.end(), same); known != m_read.end())
        return {read.path, read.shownName, read.identity, known->size, known->bytes};
    // Recorded before the limit check and the reading, so a file that is too large or fails midway
    // is still listed.
    if (std::none_of(m_opened.begin(), m_opened.end(), same))
        m_opened.push_back({read.path, read.identity});
    // Too large is not an error here: the bytes stay empty, and the caller has to compare size
    // with its limit.
    if (read.size > limit)
        return read;
    if (int error = 0; !file.ReadAtMost(limit, read.bytes, error))
        throw cannot(ErrorText(error));
    // Bytes beyond the limit are returned but not kept, so m_read holds no partial content.
    if (read.bytes.size() <= limit)
        m_read.push_back(read);
    return read;
}

} // namespace zunk
