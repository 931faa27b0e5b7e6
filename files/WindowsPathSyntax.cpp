#include "files/PathSyntax.h"

#include <algorithm>
#include <array>

namespace zunk {

namespace {

bool HasDrive(const QString& path)
{
    return path.size() >= 2 && path[1] == QLatin1Char(':') && path[0].unicode() < 128 && path[0].isLetter();
}

// The last separator the user wrote in path, '/' when there is none.
QChar SeparatorOf(const QString& path)
{
    for (qsizetype i = path.size() - 1; i >= 0; --i)
        if (IsPathSeparator(path[i]))
            return path[i];
    return QLatin1Char('/');
}

} // namespace

bool IsPathSeparator(QChar c)
{
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

bool EndsInPathSeparator(const QString& path)
{
    return !path.isEmpty() && IsPathSeparator(path.back());
}

qsizetype PathRootLength(const QString& path)
{
    if (HasDrive(path))
        return path.size() > 2 && IsPathSeparator(path[2]) ? 3 : 2;
    if (path.size() >= 2 && IsPathSeparator(path[0]) && IsPathSeparator(path[1])) {
        // "\\server\share\": two more parts, each up to its separator.
        qsizetype at = 2;
        for (int part = 0; part < 2; ++part) {
            while (at < path.size() && !IsPathSeparator(path[at]))
                ++at;
            if (at < path.size())
                ++at;
        }
        return at;
    }
    return !path.isEmpty() && IsPathSeparator(path[0]) ? 1 : 0;
}

qsizetype LastPartStart(const QString& path)
{
    for (qsizetype i = path.size() - 1; i >= 0; --i)
        if (IsPathSeparator(path[i]))
            return std::max(i + 1, PathRootLength(path));
    return HasDrive(path) ? 2 : 0;
}

QString FolderOfLastPart(const QString& path)
{
    const qsizetype start = LastPartStart(path);
    if (start == 0)
        return QStringLiteral(".");
    const qsizetype root = PathRootLength(path);
    if (start <= root) {
        // "C:x" is in the drive's current folder, which "C:" alone would not say to every call.
        const QString whole = path.left(root);
        return root == 2 && HasDrive(whole) ? whole + QLatin1Char('.') : whole;
    }
    return path.left(start - 1);
}

QString JoinPath(const QString& folder, const QString& name)
{
    if (EndsInPathSeparator(folder) || (folder.size() == 2 && HasDrive(folder)))
        return folder + name;
    return folder + SeparatorOf(folder) + name;
}

QString WithoutTrailingSeparator(const QString& folder)
{
    return EndsInPathSeparator(folder) && folder.size() > PathRootLength(folder) ? folder.chopped(1) : folder;
}

bool NamesDevice(const QString& name)
{
    // Windows takes the part before the first dot, spaces at its end left out, for the device.
    QString base = name.left(name.indexOf(QLatin1Char('.')) < 0 ? name.size() : name.indexOf(QLatin1Char('.')));
    while (base.endsWith(QLatin1Char(' ')))
        base.chop(1);
    base = base.toUpper();
    static const std::array<const char*, 6> kNames = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    for (const char* device : kNames)
        if (base == QLatin1String(device))
            return true;
    if (base.size() != 4 || !(base.startsWith(QLatin1String("COM")) || base.startsWith(QLatin1String("LPT"))))
        return false;
    const char16_t digit = base[3].unicode();
    // 1 to 9, and the superscript ¹, ² and ³ that Windows takes for them too.
    return (digit >= u'1' && digit <= u'9') || digit == u'\u00b9' || digit == u'\u00b2' || digit == u'\u00b3';
}

const char* FolderPathEnding()
{
    return "ends in / or \\";
}

bool IsSystemHelpSwitch(std::string_view argument)
{
    return argument == "/?";
}

} // namespace zunk
