#include "cli/LevelInputs.h"

#include <algorithm>
#include <map>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include "cli/Arguments.h"
#include "cli/CommandFailure.h"
#include "formats/FormatRegistry.h"
#include "level/mdl_Const.h"

namespace zunk::cli {

namespace {

QString ReadableList()
{
    return BuiltInFormats().ReadableNames().join(QStringLiteral(", "));
}

QString InFolder(const QString& folder, const QString& name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

} // namespace

std::vector<LevelInput> FindFolderInputs(const QString& folder, const std::vector<int>& wanted)
{
    const QFileInfo info(folder);
    if (!info.isDir())
        throw CommandFailure(folder,
                             info.exists() ? QStringLiteral("is not a folder") : QStringLiteral("no such folder"));
    const QDir dir(folder);
    if (!dir.isReadable())
        throw CommandFailure(folder, QStringLiteral("the folder cannot be read"));

    static const QRegularExpression pattern(QStringLiteral("^level-([0-9]+)\\.([^.]+)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    std::map<int, LevelInput> found;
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
        if (!ok || level < 1 || level > kLevelCount)
            throw CommandFailure(shown, QStringLiteral("levels are numbered 1 to %1").arg(kLevelCount));
        if (const auto known = found.find(level); known != found.end())
            throw CommandFailure(shown, QStringLiteral("level %1 is also given by %2; keep one of them")
                                            .arg(level)
                                            .arg(known->second.shownName));
        found[level] = LevelInput{level, dir.filePath(name), shown, format};
    }

    std::vector<LevelInput> inputs;
    if (wanted.empty()) {
        if (found.empty())
            throw CommandFailure(folder, QStringLiteral("holds no level files (level-NNN with the extension %1)")
                                             .arg(BuiltInFormats().ReadableNames().join(QStringLiteral(" or "))));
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
    } else {
        format = registry.ByExtension(QFileInfo(path).suffix());
        if (format == nullptr || !format->CanRead())
            throw CommandFailure(path,
                                 QStringLiteral("the extension does not say a format levels can be imported from (%1); "
                                                "name it with -f")
                                     .arg(ReadableList()));
    }
    return LevelInput{level, path, path, format};
}

} // namespace zunk::cli
