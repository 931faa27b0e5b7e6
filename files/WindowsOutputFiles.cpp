#include "files/OutputFiles.h"

#include <filesystem>
#include <optional>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "files/FileFailure.h"
#include "files/FsPath.h"
#include "files/Interruptions.h"
#include "files/OutputFileWords.h"
#include "files/PathSyntax.h"
#include "files/StreamAliases.h"

namespace zunk {

using namespace outputs;

// Windows: the same checks by Qt's file information and the store's file IDs, and QSaveFile's
// temporary file renamed into place, one file after another.
namespace {

std::optional<FileLook> LookAt(const QString& path)
{
    return LookAtPath(path);
}

// Whether the folder, or a folder on the way to it, is something else: the system could then
// make none of it. Every part is looked at, a missing one too: Windows takes ".." off the path
// before it looks, so "none/../x" is x whether or not none exists.
bool PassesThroughNonFolder(const QString& folder)
{
    for (qsizetype end = PathRootLength(folder); end <= folder.size(); ++end) {
        if (end < folder.size() && !IsPathSeparator(folder[end]))
            continue;
        const QString prefix = folder.left(end);
        if (prefix.isEmpty())
            continue;
        const QFileInfo info(prefix);
        if (info.exists() && !info.isDir())
            return true;
    }
    return false;
}

// Refuses anything but a missing name or, with `replace`, a regular file that is not an input.
void Inspect(const QString& path, const QString& shown, bool replace, const CommandInputs& inputs)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return;
    if (const auto look = LookAt(path)) {
        if (const CommandInputs::Match match = inputs.FindAlias(*look, FilePlace{path}))
            throw FileFailure(shown, SameFile(match));
        RefuseStandardStreamAt(*look, FilePlace{path}, shown);
    }
    if (info.isDir() && !info.isSymLink())
        throw FileFailure(shown, FolderRefusal());
    if (info.isSymLink() || !info.isFile())
        throw FileFailure(shown, QStringLiteral("is not a regular file; nothing was written "
                                                "(zunk-cli replaces only a regular file)"));
    constexpr auto kWritable =
        QFileDevice::WriteOwner | QFileDevice::WriteUser | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    if (!(info.permissions() & kWritable))
        throw FileFailure(shown, ReadOnlyRefusal());
    if (!replace)
        throw FileFailure(shown, Refusal());
}

} // namespace

void OutputFiles::Check(bool replace, const CommandInputs& inputs, std::vector<FileFailure>& inTheWay) const
{
    for (const OutputFile& file : m_files)
        if (!IsPlainName(file.name))
            throw FileFailure(Shown(file.name), NamesAFolder());
    // A device name is the device in every folder, whatever the folder holds.
    for (const OutputFile& file : m_files)
        if (NamesDevice(file.name))
            inTheWay.push_back(FileFailure(Shown(file.name), DeviceRefusal()));
    const QString folderPath = WithoutTrailingSeparator(m_folder);
    if (NamesDevice(folderPath.mid(LastPartStart(folderPath))) || PassesThroughNonFolder(m_folder))
        throw FileFailure(ShownFolder(), NotAFolder());
    if (!QFileInfo(m_folder).exists())
        return; // a new folder holds nothing yet
    for (std::size_t i = 0; i < m_files.size(); ++i)
        if (!NamesDevice(m_files[i].name))
            try {
                Inspect(PathOf(m_files[i].name), Shown(m_files[i].name), Replaces(i, replace), inputs);
            } catch (const FileFailure& refusal) {
                inTheWay.push_back(refusal);
            }
}

std::optional<FileLook> OutputFiles::LookToReplace(const QString& path)
{
    return QFileInfo(path).isSymLink() ? std::nullopt : LookAt(path);
}

void OutputFiles::WriteAll(bool replace, const CommandInputs& inputs) const
{
    Check(replace, inputs);
    // Ctrl+C, Ctrl+Break or the console closing is looked at between two files: those written are
    // taken back, a new one removed, one that replaced a file listed (its old bytes are gone).
    const InterruptionHold hold;
    // Each missing folder of the path in turn, removed again (innermost first) if the writing fails.
    std::vector<QString> made;
    struct Remover {
        std::vector<QString>& made;
        ~Remover()
        {
            for (auto it = made.rbegin(); it != made.rend(); ++it)
                QDir().rmdir(*it);
        }
    } remover{made};
    for (qsizetype end = PathRootLength(m_folder); end <= m_folder.size(); ++end) {
        if (end < m_folder.size() && !IsPathSeparator(m_folder[end]))
            continue;
        const QString prefix = m_folder.left(end);
        if (prefix.isEmpty() || QFileInfo(prefix).isDir())
            continue;
        if (!QDir().mkdir(prefix))
            throw FileFailure(prefix, QStringLiteral("could not be made") + kNothingWritten);
        made.push_back(prefix);
    }
    struct Written {
        QString path;
        QString shown;
        bool replaced;
    };
    std::vector<Written> written;
    const auto stopAndTakeBack = [&] {
        if (InterruptionHold::Noted() == 0)
            return;
        Stayed stayed;
        for (auto it = written.rbegin(); it != written.rend(); ++it)
            if (it->replaced)
                stayed.replaced.prepend(it->shown);
            else if (!QFile::remove(it->path))
                stayed.failed.prepend(QStringLiteral("%1 (it could not be removed)").arg(it->shown));
        throw InterruptedAt(InterruptedPlace(), TakenBack(written.size(), stayed));
    };
    try {
        for (const OutputFile& file : m_files) {
            stopAndTakeBack();
            const QString path = PathOf(file.name);
            const bool replaced = QFileInfo::exists(path);
            QSaveFile out(path);
            if (!out.open(QIODevice::WriteOnly) || out.write(file.bytes) != file.bytes.size() || !out.commit()) {
                throw FileFailure(Shown(file.name),
                                  AfterWritten(out.errorString() + kNothingWritten, written.size(), m_files.size()));
            }
            written.push_back({path, Shown(file.name), replaced});
        }
        stopAndTakeBack();
    } catch (const FileFailure& failure) {
        if (const int signal = InterruptionHold::Take())
            throw Interrupted(signal, failure);
        throw;
    }
    made.clear();
}

} // namespace zunk
