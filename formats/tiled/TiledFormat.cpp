#include "formats/tiled/TiledFormat.h"

#include "formats/tiled/TiledLevelRules.h"

namespace zunk {

void TiledFormat::Write(const Level& level, const ExportOptions& options, std::vector<OutputFile>& files) const
{
    auto encoding = TiledLayerEncoding::Csv;
    if (!options.layerEncoding.isEmpty()) {
        const auto chosen = TiledEncodingFromName(options.layerEncoding);
        if (!chosen || !CanEncode(*chosen)) {
            QStringList choices;
            for (const QString& name : TiledEncodingNames())
                if (CanEncode(*TiledEncodingFromName(name)))
                    choices << name;
            throw FormatError(QStringLiteral("--encoding"),
                              QStringLiteral("%1 maps have no layer encoding '%2'; choose %3")
                                  .arg(Name(), options.layerEncoding, choices.join(QStringLiteral(", "))));
        }
        encoding = *chosen;
    }
    const ZunkTileset tileset(options.look);
    const QByteArray image = tileset.ImagePng();
    files.push_back({options.fileName, m_parts.writeMap(level, options, tileset, encoding)});
    if (!options.embedTileset) {
        // Every map of an export names the same tileset file: it is made once per look.
        QByteArray& tilesetFile = m_tilesetFiles[static_cast<std::size_t>(options.look)];
        if (tilesetFile.isEmpty())
            tilesetFile = m_parts.writeTileset(tileset);
        files.push_back({tileset.FileName(m_parts.tilesetExtension), tilesetFile, true});
    }
    files.push_back({tileset.ImageFileName(), image, true});
}

void TiledFormat::Read(const ImportSource& source, Level& level, QStringList& notes) const
{
    // Nothing reaches `level` until the whole map has been read and found sound.
    Level read(level.Number());
    QStringList said;
    const TiledMap map = m_parts.readMap(source);
    TiledLevelRules::Judge(map, read, said);
    const std::optional<LevelOrigin> origin = TiledLevelRules::Origin(map);
    level = read;
    notes += said;
    if (source.origin)
        *source.origin = origin;
}

} // namespace zunk
