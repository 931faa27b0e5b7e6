/*
 * Collects a command's output files in memory and writes them together. Add settles name clashes
 * while nothing is on disk yet; WriteAll then makes its checks, creates the folder if needed and
 * writes the files in the order they were added.
 */
#include "cli/OutputFiles.h"

#include <QDir>
#include <QFileInfo>

#include "cli/CommandFailure.h"
#include "cli/WholeFile.h"

namespace zunk::cli {

OutputFiles::OutputFiles(QString folder, QString shownFolder)
    : m_folder(std::move(folder)), m_shownFolder(std::move(shownFolder))
{}

void OutputFiles::Add(const OutputFile& file)
{
    for (const OutputFile& known : m_files) {
        if (known.name != file.name)
            continue;
        // Same name and same bytes: the entry already held serves both, so it is not counted
        // twice.
        if (known.bytes == file.bytes)
            return;
        throw CommandFailure(Shown(file.name),
                             QStringLiteral("would be written twice with different contents; nothing was written"));
    }
    m_files.push_back(file);
}

QString OutputFiles::Path(const QString& name) const
{
    return QDir(m_folder).filePath(name);
}

// With the folder "maps" or "maps/", "a.txt" is shown as "maps/a.txt"; with "." or no folder, as
// "a.txt".
QString OutputFiles::Shown(const QString& name) const
{
    if (m_shownFolder.isEmpty() || m_shownFolder == QLatin1String("."))
        return name;
    return m_shownFolder.endsWith(QLatin1Char('/')) ? m_shownFolder + name : m_shownFolder + QLatin1Char('/') + name;
}

void OutputFiles::WriteAll(bool replace) const
{
    // Cleaned, so "maps/" is the folder maps and its parent the current folder.
    const QFileInfo folder(QDir::cleanPath(m_folder));
    if (folder.exists() && !folder.isDir())
        throw CommandFailure(m_shownFolder, QStringLiteral("is not a folder; nothing was written"));
    if (!folder.exists() && !QFileInfo(folder.absolutePath()).isDir())
        throw CommandFailure(
            m_shownFolder, QStringLiteral("cannot be made, as its parent folder does not exist; nothing was written"));
    // All targets are looked at before the first write, so one existing file stops the whole set.
    // exists() follows links and is false for a dangling one, hence the separate isSymLink().
    if (!replace) {
        for (const OutputFile& file : m_files) {
            const QFileInfo target(Path(file.name));
            if (target.exists() || target.isSymLink())
                throw CommandFailure(Shown(file.name),
                                     QStringLiteral("already exists; nothing was written (--force replaces it)"));
        }
    }
    // mkdir makes one level only, which is why the parent was checked above. It runs after the
    // refusals, so they leave no new folder behind.
    if (!folder.exists() && !QDir().mkdir(m_folder))
        throw CommandFailure(m_shownFolder, QStringLiteral("could not be made; nothing was written"));

    int written = 0;
    for (const OutputFile& file : m_files) {
        FormatError error;
        if (!WriteWholeFile(Path(file.name), Shown(file.name), file.bytes, replace, error)) {
            // Nothing is on disk yet, so the error needs no count. If the second of three files
            // fails, the message below says "1 of 3".
            if (written == 0)
                throw CommandFailure(error);
            // The files before this one are complete; say how many, so the user knows what to look at.
            throw CommandFailure(FormatError(
                error.File(),
                error.Message()
                    + QStringLiteral(" (%1 of %2 files were written before it)").arg(written).arg(m_files.size())));
        }
        ++written;
    }
}

} // namespace zunk::cli
