/*
 * Builds the tileset as one JSON object, which File turns into an indented document and a map can
 * hold as an entry. The keys that depend on that use come first, then the shared ones, then an
 * entry for each tile code. QJsonObject sorts its keys, so the order of the assignments does not
 * show in the output.
 */
#include "formats/tiled/TsjWriter.h"

#include <QJsonArray>
#include <QJsonDocument>

#include "formats/tiled/TiledJsonProperty.h"

namespace zunk {

QByteArray TsjWriter::File(const ZunkTileset& tileset)
{
    return QJsonDocument(Object(tileset, 0)).toJson(QJsonDocument::Indented);
}

QJsonObject TsjWriter::Object(const ZunkTileset& tileset, std::uint32_t firstGid)
{
    QJsonObject object;
    if (firstGid != 0) {
        // QJsonValue has no constructor for unsigned 32-bit numbers; qint64 holds each of them
        // exactly.
        object[QStringLiteral("firstgid")] = static_cast<qint64>(firstGid);
    } else {
        object[QStringLiteral("type")] = QStringLiteral("tileset");
        object[QStringLiteral("version")] = QStringLiteral("1.8");
    }
    object[QStringLiteral("name")] = tileset.Name();
    object[QStringLiteral("tilewidth")] = kCellSize;
    object[QStringLiteral("tileheight")] = kCellSize;
    object[QStringLiteral("tilecount")] = ZunkTileset::kTileCount;
    // As many columns as tiles, since the picture is a single row: 16 tiles of 16 pixels make it
    // 256 wide.
    object[QStringLiteral("columns")] = ZunkTileset::kTileCount;
    object[QStringLiteral("margin")] = 0;
    object[QStringLiteral("spacing")] = 0;
    object[QStringLiteral("image")] = tileset.ImageFileName();
    object[QStringLiteral("imagewidth")] = kCellSize * ZunkTileset::kTileCount;
    object[QStringLiteral("imageheight")] = kCellSize;
    object[QStringLiteral("properties")] = QJsonArray{
        TiledJsonProperty::Make(QStringLiteral("look"), QStringLiteral("string"), tileset.LookName()),
        TiledJsonProperty::Make(QString::fromLatin1(ZunkTileset::kMarkerProperty), QStringLiteral("bool"), true),
    };
    QJsonArray tiles;
    for (int code = 0; code < ZunkTileset::kTileCount; ++code) {
        const QString meaning = QString::fromLatin1(kTileMeanings[static_cast<std::size_t>(code)]);
        // The id must equal the code: with first gid 1, code 5 is gid 6 in a map.
        tiles.append(QJsonObject{
            {QStringLiteral("id"), code},
            {QStringLiteral("type"), meaning},
            {QStringLiteral("properties"),
             QJsonArray{TiledJsonProperty::Make(QStringLiteral("code"), QStringLiteral("int"), code),
                        TiledJsonProperty::Make(QStringLiteral("name"), QStringLiteral("string"), meaning)}},
        });
    }
    object[QStringLiteral("tiles")] = tiles;
    return object;
}

} // namespace zunk
