#include "platform/QtProcessLauncher.h"

#include <string>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>

#include "platform/CleanStart.h"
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
#if !defined(_WIN32)
    // Here commands come from the stand-in registry, which names the viewer it found by its
    // path: that file is the program, whatever blanks or quotes its folders' names hold, and
    // splitting it could start another program. The splitting below is Windows' reading of
    // the registry's own strings, and of commands with arguments.
    const QString whole = QFile::decodeName(QByteArray::fromStdString(commandLine));
    if (QDir::isAbsolutePath(whole) && QFileInfo(whole).isFile())
        return StartCleanDetached(commandLine, {});
#endif
    QStringList parts = SplitCommandLine(QString::fromLocal8Bit(commandLine), IsProgramFile);
    if (parts.isEmpty() || parts.first().isEmpty())
        return false;
    const QString program = parts.takeFirst();
#if defined(_WIN32)
    return QProcess::startDetached(program, parts);
#else
    std::vector<std::string> arguments;
    for (const QString& part : parts)
        arguments.push_back(QFile::encodeName(part).toStdString());
    return StartCleanDetached(QFile::encodeName(program).toStdString(), arguments);
#endif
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
