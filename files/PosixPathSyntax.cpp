/*
 * Answers questions about path text with '/' as the only separator, working on the string alone
 * and never looking at the disk.
 */
#include "files/PathSyntax.h"

namespace zunk {

bool IsPathSeparator(QChar c)
{
    return c == QLatin1Char('/');
}

bool EndsInPathSeparator(const QString& path)
{
    return path.endsWith(QLatin1Char('/'));
}

qsizetype PathRootLength(const QString& path)
{
    return path.startsWith(QLatin1Char('/')) ? 1 : 0;
}

qsizetype LastPartStart(const QString& path)
{
    // Without a slash lastIndexOf gives -1, so the sum is 0 and the whole path is its last part;
    // "a/b" gives 2.
    return path.lastIndexOf(QLatin1Char('/')) + 1;
}

QString FolderOfLastPart(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // "x" gives ".", "/x" gives "/" rather than an empty string, and "a/b" gives "a".
    return slash < 0 ? QStringLiteral(".") : slash == 0 ? QStringLiteral("/") : path.left(slash);
}

QString JoinPath(const QString& folder, const QString& name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

QString WithoutTrailingSeparator(const QString& folder)
{
    // The size test keeps the root "/" whole.
    return folder.size() > 1 && folder.endsWith(QLatin1Char('/')) ? folder.chopped(1) : folder;
}

bool NamesDevice(const QString&)
{
    return false; // a device here is a file of /dev, found by looking at it
}

const char* FolderPathEnding()
{
    return "ends in /";
}

bool IsSystemHelpSwitch(std::string_view)
{
    return false;
}

} // namespace zunk
