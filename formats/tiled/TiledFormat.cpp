/*
 * Turns a level into the files of an export and an import source back into a level, leaving the
 * file syntax to the functions held in `m_parts`. Writing settles the layer encoding, then encodes
 * the picture, and only then appends files, so neither of its error returns adds anything to
 * `files`. Reading works on scratch objects and copies them out at the end.
 */
#include "formats/tiled/TiledFormat.h"

#include "formats/tiled/TiledLevelRules.h"

namespace zunk {

bool TiledFormat::Write(const Level& level, const ExportOptions& options, std::vector<OutputFile>& files,
                        FormatError& error) const
{
    auto encoding = TiledLayerEncoding::Csv;
    // An empty option keeps CSV. A known name can still be refused: xml needs `perTileXml`, and
    // the same test filters the choices the message lists.
    if (!options.layerEncoding.isEmpty()) {
        const auto chosen = TiledEncodingFromName(options.layerEncoding);
        if (!chosen || !CanEncode(*chosen)) {
            QStringList choices;
            for (const QString& name : TiledEncodingNames())
                if (CanEncode(*TiledEncodingFromName(name)))
                    choices << name;
            error = FormatError(QStringLiteral("--encoding"),
                                QStringLiteral("%1 maps have no layer encoding '%2'; choose %3")
                                    .arg(Name(), options.layerEncoding, choices.join(QStringLiteral(", "))));
            return false;
        }
        encoding = *chosen;
    }
    const ZunkTileset tileset(options.look);
    QByteArray image;
    QString reason;
    if (!tileset.ImagePng(image, reason)) {
        error =
            FormatError(tileset.ImageFileName(), QStringLiteral("the tileset picture could not be encoded: ") + reason);
        return false;
    }
    files.push_back({options.fileName, m_parts.writeMap(level, options, tileset, encoding)});
    // The look's numeric value is the index, so it must stay below the array's 3 entries; an empty
    // entry means that file has not been made yet.
    if (!options.embedTileset) {
        // Every map of an export names the same tileset file: it is made once per look.
        QByteArray& tilesetFile = m_tilesetFiles[static_cast<std::size_t>(options.look)];
        if (tilesetFile.isEmpty())
            tilesetFile = m_parts.writeTileset(tileset);
        files.push_back({tileset.FileName(m_parts.tilesetExtension), tilesetFile, true});
    }
    files.push_back({tileset.ImageFileName(), image, true});
    return true;
}

bool TiledFormat::Read(const ImportSource& source, Level& level, FormatError& error, QStringList& notes) const
{
    // Nothing reaches `level` until the whole map has been read and found sound.
    Level read(level.Number());
    QStringList said;
    std::optional<LevelOrigin> origin;
    try {
        const TiledMap map = m_parts.readMap(source);
        TiledLevelRules::Judge(map, read, said);
        // A malformed checksum property throws here, which rejects the map even when its cells
        // were good.
        origin = TiledLevelRules::Origin(map);
    } catch (const FormatError& failure) {
        error = failure;
        return false;
    }
    level = read;
    // Appended on success only: notes gathered before a failure are dropped with the scratch
    // level.
    notes += said;
    if (source.origin)
        *source.origin = origin;
    return true;
}

} // namespace zunk
