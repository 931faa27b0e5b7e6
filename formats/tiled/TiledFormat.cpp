/*
 * Exports levels as Tiled maps with the files that go beside them, and imports such maps. Settings
 * packs the given options into a TiledSettings, which CheckTarget, WideFiles and Write get back
 * through SettingsOf. WideFiles makes the files that serve a whole export, while Write appends
 * those of a single level. Read goes the other way, from the parts' reader through TiledLevelRules
 * to the caller's level. The one state that changes between calls is the cache of tileset files,
 * which the const Write fills.
 */
#include "formats/tiled/TiledFormat.h"

#include <QDir>
#include <QFileInfo>

#include "formats/tiled/TiledLevelRules.h"
#include "formats/tiled/TiledProject.h"
#include "formats/tiled/TiledWorld.h"

namespace zunk {

namespace {

const QString kEmbedTileset = QStringLiteral("--embed-tileset");
const QString kEncoding = QStringLiteral("--encoding");
const QString kProject = QStringLiteral("--project");

const TiledSettings& SettingsOf(const ExportOptions& options)
{
    static const TiledSettings defaults;
    // The cast gives null for absent settings as well as for another format's; the defaults then
    // hold: a separate tileset file, csv, no project.
    const auto* mine = dynamic_cast<const TiledSettings*>(options.settings.get());
    return mine ? *mine : defaults;
}

// From the folder of the project file to the folder a relative ROM path starts from (the
// current one): "..", "." or a longer way; empty for an absolute path.
QString RomFolderFromProject(const QString& romPath, const QString& projectFolder)
{
    if (QFileInfo(romPath).isAbsolute())
        return {};
    // Both ends are absolute and the project folder is cleaned, so a ".." inside it cannot skew
    // the way back. A project in out/maps below the current folder gives "../..".
    return QDir::cleanPath(
        QDir(QDir::cleanPath(QFileInfo(projectFolder).absoluteFilePath())).relativeFilePath(QDir::currentPath()));
}

} // namespace

QString TiledFormat::ExportNote() const
{
    return QStringLiteral("Several tmx or tmj maps come with levels.world, Tiled's world file of them all, each level "
                          "at its place, 8 a row: levels exported later join the world there.");
}

std::vector<FormatOption> TiledFormat::Options() const
{
    // The bool is true for the two options that Settings only tests for presence, and false for
    // --encoding, whose value it reads.
    return {
        {kEmbedTileset, true, QStringLiteral("put the tileset into each map"), QStringLiteral("%1 has no tileset")},
        {kEncoding, false,
         QStringLiteral("how the layer's cells are stored: csv (the default), base64, zlib, gzip, zstd, or xml (tmx "
                        "only)"),
         QStringLiteral("%1 has no layer encoding")},
        {kProject, true,
         QStringLiteral("also write levels.tiled-project, Tiled's project of the folder, whose commands import the "
                        "map open in Tiled into the ROM (F5) or show what that would change (Shift+F5)"),
         QStringLiteral("is for maps Tiled opens (tmx, tmj), not %1")},
    };
}

std::shared_ptr<const FormatSettings> TiledFormat::Settings(const FormatOptionValues& given) const
{
    auto settings = std::make_shared<TiledSettings>();
    settings->embedTileset = given.contains(kEmbedTileset);
    // Kept as text and not judged here: Write checks the name, since whether xml is allowed
    // depends on the format's parts.
    if (const auto encoding = given.find(kEncoding); encoding != given.end())
        settings->encoding = encoding->second;
    settings->project = given.contains(kProject);
    return settings;
}

void TiledFormat::CheckTarget(const ExportOptions& options, const ExportTarget& target) const
{
    // Both checks below concern the project file alone, so without --project any target passes.
    if (!SettingsOf(options).project)
        return;
    if (target.output == QLatin1String("-"))
        throw FormatError(kProject, QStringLiteral("the project file goes beside the maps; give a folder to -o"));
    if (const QString variable = TiledProject::TiledVariableIn(target.romPath); !variable.isEmpty())
        throw FormatError(target.romPath, QStringLiteral("holds %1, which Tiled replaces in a command; the project "
                                                         "file cannot name it (rename the ROM)")
                                              .arg(variable));
}

std::vector<ExportWideFile> TiledFormat::WideFiles(const ExportOptions& options, const ExportTarget& target) const
{
    std::vector<ExportWideFile> files;
    // Several maps come with a world file, so Tiled shows them all in one view; a world there
    // already takes in even one.
    const QString worldName = QString::fromLatin1(TiledWorld::kFileName);
    if (!target.toOneFile && (target.levelFiles.size() > 1 || target.holds(worldName))) {
        const std::vector<TiledWorld::Map>& maps = target.levelFiles;
        // The lambda holds its own copy of the maps, because the reference above ends with this
        // function while the merge can be called later.
        const auto merge = [maps](const QByteArray& present) {
            try {
                return TiledWorld::Merge(present, maps);
            } catch (const FormatError& failure) {
                // Only the message is carried over into the new error, which has neither a file
                // name nor a place.
                throw FormatError(QString(),
                                  QStringLiteral("is not a world file levels can be added to: ") + failure.Message());
            }
        };
        files.push_back({{worldName, TiledWorld::Write(maps)},
                         merge,
                         TiledWorld::kMaxSize,
                         QStringLiteral("the new levels added"),
                         QStringLiteral("it was no world file")});
    }
    if (SettingsOf(options).project) {
        // Only the file is set: unlike the world, the project comes with no merge.
        ExportWideFile project;
        project.file = {QString::fromLatin1(TiledProject::kFileName),
                        TiledProject::Write(target.romPath, RomFolderFromProject(target.romPath, target.folder))};
        files.push_back(project);
    }
    return files;
}

void TiledFormat::Write(const Level& level, const ExportOptions& options, std::vector<OutputFile>& files) const
{
    const TiledSettings& settings = SettingsOf(options);
    auto encoding = TiledLayerEncoding::Csv;
    if (!settings.encoding.isEmpty()) {
        const auto chosen = TiledEncodingFromName(settings.encoding);
        // The first test covers a name that is no encoding at all, the second a real one this
        // format cannot hold, such as xml without per-tile elements.
        if (!chosen || !CanEncode(*chosen)) {
            QStringList choices;
            // Each listed name must be one TiledEncodingFromName knows, as its result is used
            // unchecked.
            for (const QString& name : TiledEncodingNames())
                if (CanEncode(*TiledEncodingFromName(name)))
                    choices << name;
            throw FormatError(QStringLiteral("--encoding"),
                              QStringLiteral("%1 maps have no layer encoding '%2'; choose %3")
                                  .arg(Name(), settings.encoding, choices.join(QStringLiteral(", "))));
        }
        encoding = *chosen;
    }
    const ZunkTileset tileset(options.look);
    const QByteArray image = tileset.ImagePng();
    files.push_back({options.fileName, m_parts.writeMap(level, options, tileset, encoding, settings.embedTileset)});
    if (!settings.embedTileset) {
        // Every map of an export names the same tileset file: it is made once per look.
        QByteArray& tilesetFile = m_tilesetFiles[static_cast<std::size_t>(options.look)];
        if (tilesetFile.isEmpty())
            tilesetFile = m_parts.writeTileset(tileset);
        files.push_back({tileset.FileName(m_parts.tilesetExtension), tilesetFile, true});
    }
    // Embedding does away with the tileset file only; the picture is still a file of its own.
    files.push_back({tileset.ImageFileName(), image, true});
}

void TiledFormat::Read(const ImportSource& source, Level& level, QStringList& notes) const
{
    // Nothing reaches `level` until the whole map has been read and found sound.
    Level read(level.Number());
    QStringList said;
    const TiledMap map = m_parts.readMap(source);
    TiledLevelRules::Judge(map, read, said);
    // Origin can throw too, for a malformed level-crc32 for instance, so it must run before the
    // caller's level and notes are touched.
    const std::optional<LevelOrigin> origin = TiledLevelRules::Origin(map);
    level = read;
    notes += said;
    // The caller may leave this pointer null. Otherwise it is written even when the map names no
    // origin, which clears an older value.
    if (source.origin)
        *source.origin = origin;
}

} // namespace zunk
