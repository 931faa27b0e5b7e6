/*
 * Builds the JSON object of a one-layer Tiled map from a level's cells and returns it as indented
 * text. The layer, the properties and the tileset entry are made first and then put by value into
 * the map object, so a change to one of them has to come before the map is built. The same first
 * gid goes into the gids of the cells and into the tileset entry, which ties the two together.
 */
#include "formats/tiled/TmjWriter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "formats/tiled/TiledJsonProperty.h"
#include "formats/tiled/TiledLayerData.h"
#include "formats/tiled/TiledMapProperties.h"
#include "formats/tiled/TsjWriter.h"

namespace zunk {

QByteArray TmjWriter::Write(const Level& level, const ExportOptions& options, const ZunkTileset& tileset,
                            TiledLayerEncoding encoding, bool embedTileset)
{
    // Has to be above 0, as gid 0 is Tiled's empty cell.
    constexpr std::uint32_t kFirstGid = 1;
    QJsonObject layer{
        {QStringLiteral("id"), 1},
        {QStringLiteral("name"), QStringLiteral("level")},
        {QStringLiteral("type"), QStringLiteral("tilelayer")},
        {QStringLiteral("width"), kColumns},
        {QStringLiteral("height"), kRows},
        {QStringLiteral("x"), 0},
        {QStringLiteral("y"), 0},
        {QStringLiteral("opacity"), 1},
        {QStringLiteral("visible"), true},
    };
    if (encoding == TiledLayerEncoding::Csv || encoding == TiledLayerEncoding::Xml) {
        QJsonArray data;
        // Widened to qint64 because a gid can use all 32 unsigned bits: as an int, 2147483648
        // would come out negative.
        for (const std::uint32_t gid : TiledLayerData::Gids(level.AllCells(), kFirstGid))
            data.append(static_cast<qint64>(gid));
        layer[QStringLiteral("data")] = data;
    } else {
        layer[QStringLiteral("encoding")] = QStringLiteral("base64");
        layer[QStringLiteral("compression")] = TiledCompressionName(encoding);
        layer[QStringLiteral("data")] =
            QString::fromLatin1(TiledLayerData::Base64Text(level.AllCells(), kFirstGid, encoding));
    }

    QJsonArray properties;
    // fromVariant keeps a number or a bool as such in the JSON, where the TMX map writes text.
    for (const auto& property : TiledMapProperties::Of(level, options))
        properties.append(
            TiledJsonProperty::Make(property.name, property.type, QJsonValue::fromVariant(property.value)));

    const QJsonObject tilesetEntry =
        embedTileset ? TsjWriter::Object(tileset, kFirstGid)
                     : QJsonObject{{QStringLiteral("firstgid"), static_cast<qint64>(kFirstGid)},
                                   {QStringLiteral("source"), tileset.FileName(QStringLiteral("tsj"))}};

    // QJsonObject keeps its keys sorted, so the order here does not show in the file. The next
    // layer id is 2 because the one layer has id 1.
    const QJsonObject map{
        {QStringLiteral("type"), QStringLiteral("map")},
        {QStringLiteral("version"), QStringLiteral("1.8")},
        {QStringLiteral("orientation"), QStringLiteral("orthogonal")},
        {QStringLiteral("renderorder"), QStringLiteral("right-down")},
        {QStringLiteral("width"), kColumns},
        {QStringLiteral("height"), kRows},
        {QStringLiteral("tilewidth"), kCellSize},
        {QStringLiteral("tileheight"), kCellSize},
        {QStringLiteral("infinite"), false},
        {QStringLiteral("compressionlevel"), -1},
        {QStringLiteral("nextlayerid"), 2},
        {QStringLiteral("nextobjectid"), 1},
        {QStringLiteral("properties"), properties},
        {QStringLiteral("tilesets"), QJsonArray{tilesetEntry}},
        {QStringLiteral("layers"), QJsonArray{layer}},
    };
    return QJsonDocument(map).toJson(QJsonDocument::Indented);
}

} // namespace zunk
