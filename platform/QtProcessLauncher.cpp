#include "platform/QtProcessLauncher.h"

#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>

#include "platform/CommandLine.h"
#include "platform/FileAttributes.h"

namespace zunk {

namespace {

// Whether a word of a command line names a program file; Windows adds ".exe" by itself.
bool IsProgramFile(const QString& path)
{
    const QFileInfo info(path);
    if (info.isFile())
        return true;
#if defined(_WIN32)
    return QFileInfo(path + QStringLiteral(".exe")).isFile();
#else
    return false;
#endif
}

} // namespace

bool QtProcessLauncher::StartDetached(const std::string& commandLine)
{
    QStringList parts = SplitCommandLine(QString::fromLocal8Bit(commandLine), IsProgramFile);
    if (parts.isEmpty() || parts.first().isEmpty())
        return false;
    const QString program = parts.takeFirst();
    return QProcess::startDetached(program, parts);
}

bool QtProcessLauncher::IsOrdinaryFile(const std::string& path)
{
    if (path.empty())
        return false;
    const QFileInfo info(QString::fromLocal8Bit(path));
    return info.exists() && info.isFile() && !info.isHidden() && !HasSystemAttribute(path);
}

ProcessLauncher& PlatformLauncher()
{
    static QtProcessLauncher launcher;
    return launcher;
}

} // namespace zunk
