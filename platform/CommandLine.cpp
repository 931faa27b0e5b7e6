/*
 * Splits by Qt's quoting rules, except that an unquoted absolute path is first lengthened blank by
 * blank until isFile accepts it as the program.
 */
#include "platform/CommandLine.h"

#include <QDir>
#include <QProcess>

namespace zunk {

namespace {

qsizetype NextBlank(const QString& text, qsizetype from)
{
    for (qsizetype i = from; i < text.size(); ++i) {
        if (text.at(i) == u' ' || text.at(i) == u'\t')
            return i;
    }
    return -1;
}

} // namespace

QStringList SplitCommandLine(const QString& commandLine, const std::function<bool(const QString&)>& isFile)
{
    const QString command = commandLine.trimmed();
    if (command.isEmpty() || command.startsWith(u'"'))
        return QProcess::splitCommand(command);

    const qsizetype firstBlank = NextBlank(command, 0);
    // Only a path that stands for itself is probed; a bare name is looked up on PATH when started.
    if (QDir::isAbsolutePath(firstBlank < 0 ? command : command.left(firstBlank))) {
        // For C:\My App\a.exe -x this tries C:\My, then C:\My App\a.exe, and leaves -x to be split
        // as arguments. Without a blank, firstBlank is -1 and the loop is skipped.
        for (qsizetype end = firstBlank; end > 0; end = NextBlank(command, end + 1)) {
            const QString program = command.left(end);
            if (isFile(program)) {
                QStringList parts{program};
                parts += QProcess::splitCommand(command.mid(end + 1));
                return parts;
            }
        }
        // The loop stops short of the last word, so a path with blanks and no arguments is tried
        // here.
        if (isFile(command))
            return {command};
    }
    return QProcess::splitCommand(command);
}

} // namespace zunk
