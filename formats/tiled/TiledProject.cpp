#include "formats/tiled/TiledProject.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace zunk {

namespace {

QJsonObject Command(const QString& name, const QString& arguments, const QString& folder, const char* key)
{
    return QJsonObject{
        {QStringLiteral("arguments"), arguments},    {QStringLiteral("command"), QStringLiteral("zunk-cli")},
        {QStringLiteral("enabled"), true},           {QStringLiteral("name"), name},
        {QStringLiteral("saveBeforeExecute"), true}, {QStringLiteral("shortcut"), QString::fromLatin1(key)},
        {QStringLiteral("showOutput"), true},        {QStringLiteral("workingDirectory"), folder},
    };
}

} // namespace

QString TiledProject::TiledVariableIn(const QString& text)
{
    // Every word Tiled's commands replace, in any version that reads this file.
    static const char* const kVariables[] = {"%mapfile",    "%mappath",       "%projectpath", "%layername",
                                             "%objecttype", "%objectid",      "%objectclass", "%worldfile",
                                             "%tileid",     "%executablepath"};
    for (const char* variable : kVariables)
        if (text.contains(QLatin1String(variable)))
            return QString::fromLatin1(variable);
    return {};
}

QString TiledProject::Quoted(const QString& text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QByteArray TiledProject::Write(const QString& rom, const QString& romFolder)
{
    const QString romName = QFileInfo(rom).fileName();
    // The ROM's path stays as it was given, so the working folder is the one it was given in,
    // found from the project's own folder: the project works wherever the two are moved together.
    // (A folder on another drive has no way there from the project: it is named as it is.)
    const QString folder = romFolder.isEmpty() || romFolder == QLatin1String(".") ? QStringLiteral("%projectpath")
                           : QFileInfo(romFolder).isAbsolute()                    ? romFolder
                                                               : QStringLiteral("%projectpath/") + romFolder;
    const QString importing = QStringLiteral("import ") + Quoted(rom) + QStringLiteral(" %mapfile");
    const QJsonObject project{
        {QStringLiteral("automappingRulesFile"), QString()},
        {QStringLiteral("commands"),
         QJsonArray{
             Command(QStringLiteral("Import this map into %1").arg(romName), importing, folder, kImportKey),
             Command(QStringLiteral("Import this map into %1: dry run").arg(romName),
                     importing + QStringLiteral(" --dry-run"), folder, kDryRunKey),
         }},
        {QStringLiteral("extensionsPath"), QStringLiteral("extensions")},
        {QStringLiteral("folders"), QJsonArray{QStringLiteral(".")}},
        {QStringLiteral("objectTypesFile"), QString()},
    };
    return QJsonDocument(project).toJson(QJsonDocument::Indented);
}

} // namespace zunk
