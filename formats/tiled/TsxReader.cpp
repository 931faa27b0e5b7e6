/*
 * Reads the tileset's attributes, then walks its child elements for the marker property.
 */
#include "formats/tiled/TsxReader.h"

#include "formats/tiled/ZunkTileset.h"

namespace zunk {

TiledTilesetInfo TsxReader::ReadElement(QXmlStreamReader& xml)
{
    TiledTilesetInfo info;
    const auto attributes = xml.attributes();
    info.name = attributes.value(QStringLiteral("name")).toString();
    info.tileCount = attributes.value(QStringLiteral("tilecount")).toInt();
    while (xml.readNextStartElement()) {
        if (xml.name() != QLatin1String("properties")) {
            // Skips whole subtrees, so properties inside a tile are not taken for the tileset's
            // own.
            xml.skipCurrentElement();
            continue;
        }
        while (xml.readNextStartElement()) {
            const auto property = xml.attributes();
            if (xml.name() == QLatin1String("property")
                && property.value(QStringLiteral("name")) == QLatin1String(ZunkTileset::kMarkerProperty)
                && property.value(QStringLiteral("type")) == QLatin1String("bool")
                && property.value(QStringLiteral("value")) == QLatin1String("true"))
                info.zunk = true;
            // Moves past this property's end tag; otherwise the next readNextStartElement would
            // stop there and end the loop after the first property.
            xml.skipCurrentElement();
        }
    }
    return info;
}

} // namespace zunk
