/*
 * Turns a folder or a file named by the user into LevelInput records, each joining a level number,
 * a path and a format, and later reads the bytes of one such record. The lookup functions settle
 * numbers and formats from names alone; level files are first opened in ReadLevelInput, which
 * takes its size limit from the chosen format. Problems are thrown as CommandFailure carrying the
 * name to show the user.
 */
#include "cli/LevelInputs.h"

#include <algorithm>
#include <map>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include "cli/Arguments.h"
#include "cli/CommandFailure.h"
#include "files/BoundedFile.h"
#include "files/FileFailure.h"
#include "files/PathSyntax.h"
#include "formats/FormatRegistry.h"
#include "level/LevelLayout.h"

namespace zunk::cli {

namespace {

QString ReadableList()
{
    return BuiltInFormats().ReadableNames().join(QStringLiteral(", "));
}

// Captures the digits and the extension: level-007.txt gives "007" and "txt", in upper or lower
// case. The extension may hold no dot, so level-7.txt.bak does not match. The folder scan and
// NamedFileInput share this pattern.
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

// An empty wanted list means all levels found, in ascending order. Otherwise the result follows
// the order of wanted, repeats included, and one missing level fails the whole call.
std::vector<LevelInput> FindFolderInputs(const QString& folder, const std::vector<int>& wanted)
{
    const QFileInfo info(folder);
    if (!info.isDir())
        throw CommandFailure(folder,
                             info.exists() ? QStringLiteral("is not a folder") : QStringLiteral("no such folder"));
    const QDir dir(folder);
    // Checked separately because listing an unreadable folder gives no names, which would be
    // reported as a folder without level files.
    if (!dir.isReadable())
        throw CommandFailure(folder, QStringLiteral("the folder cannot be read"));

    const QRegularExpression& pattern = LevelFileName();
    std::map<int, LevelInput> found;
    // The System filter also lists entries such as FIFOs, so one with a level's name is refused
    // with a reason in ReadLevelInput instead of being passed over here. Sorting by name fixes
    // which of two duplicates is reported.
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
        // ok is false when the digits overflow an int, as in level-99999999999.txt. The format was
        // checked first, so a bad number matters only in a file that could be imported.
        if (!ok || !IsLevelNumber(level))
            throw CommandFailure(shown, QString::fromStdString(LevelNumbering()));
        // Keys are numbers, not names, so level-7.txt and level-007.txt collide, as do two
        // readable extensions for one level.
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
        // The map yields ascending numbers, whereas by name level-10 would come before level-9.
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

// A format name given by the user wins over the extension, and standard input cannot do without
// one. The level is taken as it comes: its range is not checked here.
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
    // The path stays "-" because ReadLevelInput recognises standard input by it; only the shown
    // name is made readable.
    if (path == QLatin1String("-"))
        return LevelInput{level, path, QStringLiteral("standard input"), format};
    return LevelInput{level, path, path, format};
}

// Unlike the folder scan, which skips names that do not match, this treats such a name as an
// error, since the level can come from nowhere else. The empty format name makes FileInput go by
// the extension.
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

QByteArray ReadLevelInput(const LevelInput& input, std::optional<FileIdentity>& identity)
{
    // Cleared first, so an identity left from an earlier input does not survive a failure or a
    // file that cannot be identified.
    identity.reset();
    // "-" alone is standard input, whatever it is; any other name only as a regular file, looked at
    // before it is opened: a FIFO would block.
    BoundedFile file;
    const bool standardInput = input.path == QLatin1String("-") && !input.fromFolder;
    if (!(standardInput ? file.OpenStandardInput() : file.Open(input.path))) {
        const NotRegular kind = file.Opening().refused;
        // The added hint is for things like FIFOs found in a folder; a refused folder, or a
        // failure of another kind, keeps the plain reason.
        const bool special = kind != NotRegular::No && kind != NotRegular::Folder;
        throw CommandFailure(input.shownName, file.Reason()
                                                  + (input.fromFolder && special ? QStringLiteral(
                                                         "; a folder's level files must be regular files")
                                                                                 : QString()));
    }
    // Set before reading, so the caller has the identity even if ReadWhole then throws.
    if (file.Opening().identified)
        identity = file.Opening().identity;
    try {
        return file.ReadWhole(input.format->MaxInputSize(), input.shownName);
    } catch (const FileFailure& failure) {
        // Rethrown as the type the other failures here use, keeping the file name and message.
        throw CommandFailure(failure.File(), failure.Message());
    }
}

} // namespace zunk::cli
