/*
 * Takes the name, tile count and marker from a parsed object; a missing or mistyped key gives an
 * empty name or a count of 0, not an error.
 */
#include "formats/tiled/TsjReader.h"

#include <QJsonArray>

#include "formats/tiled/TiledJsonProperty.h"
#include "formats/tiled/ZunkTileset.h"

namespace zunk {

TiledTilesetInfo TsjReader::ReadObject(const QJsonObject& object)
{
    TiledTilesetInfo info;
    info.name = object.value(QStringLiteral("name")).toString();
    info.tileCount = object.value(QStringLiteral("tilecount")).toInt();
    const QJsonValue marker = TiledJsonProperty::Find(object.value(QStringLiteral("properties")).toArray(),
                                                      QString::fromLatin1(ZunkTileset::kMarkerProperty));
    // A string "true" does not count.
    info.zunk = marker.isBool() && marker.toBool();
    return info;
}

} // namespace zunk
