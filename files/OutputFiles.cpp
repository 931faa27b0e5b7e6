/*
 * Words what is said about output files, and gathers the files of one command in memory under one
 * folder. ForFile and ForFolderOf split a path into folder and name, and Add collects the files,
 * keeping m_files and m_mayReplace in step by index. The folder is held in two forms: m_folder
 * builds the paths, while m_shownFolder builds what messages print.
 */
#include "files/OutputFiles.h"

#include <algorithm>

#include <QFile>

#include "files/FileFailure.h"
#include "files/Interruptions.h"
#include "files/OutputFileWords.h"
#include "files/PathSyntax.h"
#include "files/StreamAliases.h"

namespace zunk {

namespace outputs {

QString Refusal()
{
    return QStringLiteral("already exists; nothing was written (--force replaces it)");
}

Interrupted InterruptedAt(const QString& place, const QString& outcome)
{
    // Call this only once a signal is noted. Take marks it as answered for, so the hold's
    // destructor does not end the process while the exception is on its way to main.
    const int signal = InterruptionHold::Take();
    return Interrupted(signal,
                       FileFailure(place, QStringLiteral("interrupted by %1").arg(InterruptionName(signal)) + outcome));
}

QString TakenBack(std::size_t written, const Stayed& stayed)
{
    if (written == 0)
        return kNothingWritten;
    if (stayed.replaced.isEmpty() && stayed.failed.isEmpty())
        return written == 1 ? QStringLiteral("; the file already given its name was taken back, so nothing was written")
                            : QStringLiteral("; the %1 files already given their names were taken back, so nothing "
                                             "was written")
                                  .arg(written);
    // Files in neither list were taken back and are not named: with 3 written, 1 replaced and 1
    // failed, the text speaks of the 3 files, then of 1 that stays and 1 that could not be taken
    // back.
    QStringList parts;
    if (!stayed.replaced.isEmpty())
        parts << QStringLiteral("%1 as written, as this file system could not keep the files they replaced: %2")
                     .arg(stayed.replaced.size() == 1 ? QStringLiteral("1 stays")
                                                      : QStringLiteral("%1 stay").arg(stayed.replaced.size()),
                          stayed.replaced.join(QStringLiteral(", ")));
    // Passing both values to one arg call fills the markers in a single pass, so a file name
    // containing %1 or %2 is not taken for a marker.
    if (!stayed.failed.isEmpty())
        parts << QStringLiteral("%1 could not be taken back: %2")
                     .arg(QString::number(stayed.failed.size()), stayed.failed.join(QStringLiteral(", ")));
    return QStringLiteral("; of %1 already given their names, %2")
        .arg(written == 1 ? QStringLiteral("the file") : QStringLiteral("the %1 files").arg(written),
             parts.join(QStringLiteral("; ")));
}

QString ReadOnlyRefusal()
{
    return QStringLiteral("is read-only; nothing was written (zunk-cli does not replace a read-only file, even with "
                          "--force: make it writable first)");
}

QString NamesAFolder()
{
    return QStringLiteral("names a folder, not a file") + kNothingWritten;
}

QString NotAFolder()
{
    return QStringLiteral("is not a folder") + kNothingWritten;
}

QString FolderRefusal()
{
    return QStringLiteral("is a folder") + kNothingWritten;
}

QString DeviceRefusal()
{
    return QStringLiteral("is a device; nothing was written (zunk-cli replaces only a regular file; -o - writes to "
                          "standard output)");
}

QString SameFile(const CommandInputs::Match& match)
{
    // The match must hold an input, as both branches read its name.
    return match.byContents
               ? QStringLiteral("cannot be told from %1, which this command reads: the same size, modification "
                                "time and bytes, as another name of it on some file systems shows; nothing was "
                                "written (write to another file)")
                     .arg(match.input->shownName)
               : QStringLiteral("is the same file as %1, which this command reads; nothing was written (write to "
                                "another file)")
                     .arg(match.input->shownName);
}

QString AfterWritten(const QString& message, std::size_t written, std::size_t total)
{
    if (written == 0)
        return message;
    return message + QStringLiteral(" (%1 of %2 files were written before it)").arg(written).arg(total);
}

bool IsPlainName(const QString& name)
{
    // Depends on the system through IsPathSeparator: a\b is one plain name where only / separates,
    // but not on Windows.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
           && std::none_of(name.begin(), name.end(), IsPathSeparator);
}

} // namespace outputs

using namespace outputs;

void OutputFiles::Check(bool replace, const CommandInputs& inputs) const
{
    // The other overload collects every file in the way and only the first is thrown; what it
    // throws itself passes straight through.
    std::vector<FileFailure> inTheWay;
    Check(replace, inputs, inTheWay);
    if (!inTheWay.empty())
        throw inTheWay.front();
}

OutputFiles::OutputFiles(QString folder, QString shownFolder)
    : m_folder(std::move(folder)), m_shownFolder(std::move(shownFolder))
{}

OutputFiles OutputFiles::ForFolderOf(const QString& path, QString& name)
{
    // Split as the characters are, not cleaned: "x/../rom.nes" is rom.nes in the folder x/.., which
    // the system resolves as it would for any other program.
    const qsizetype start = LastPartStart(path);
    // For a/b/c.nes start is 4, so name becomes c.nes and the shown folder a/b/ with its
    // separator, which lets Shown give the path back as typed.
    name = path.mid(start);
    return OutputFiles(FolderOfLastPart(path), path.left(start));
}

OutputFiles OutputFiles::ForFile(const QString& path, const QByteArray& bytes)
{
    QString name;
    OutputFiles files = ForFolderOf(path, name);
    files.Add(OutputFile{name, bytes});
    return files;
}

void OutputFiles::Add(const OutputFile& file, bool mayReplace)
{
    for (const OutputFile& known : m_files) {
        if (known.name != file.name)
            continue;
        // A repeat changes nothing: the first entry keeps its own mayReplace, whatever this call
        // passed.
        if (known.bytes == file.bytes)
            return;
        throw FileFailure(Shown(file.name),
                          QStringLiteral("would be written twice with different contents; nothing was written"));
    }
    m_files.push_back(file);
    // Pushed together with the file, because Replaces looks the flag up by the file's index.
    m_mayReplace.push_back(mayReplace);
}

QString OutputFiles::ShownFolder() const
{
    return WithoutTrailingSeparator(m_shownFolder);
}

QString OutputFiles::PathOf(const QString& name) const
{
    return JoinPath(m_folder, name);
}

QString OutputFiles::InterruptedPlace() const
{
    if (m_files.size() == 1)
        return Shown(m_files.front().name);
    // The current folder may be shown as an empty string, and the message needs a place to name.
    return ShownFolder().isEmpty() ? QStringLiteral(".") : ShownFolder();
}

QString OutputFiles::Shown(const QString& name) const
{
    // Only an empty folder or a lone dot gives the bare name; a shown folder of ./ is kept, so
    // ./c.nes stays as typed.
    if (m_shownFolder.isEmpty() || m_shownFolder == QLatin1String("."))
        return name;
    return JoinPath(m_shownFolder, name);
}

} // namespace zunk
