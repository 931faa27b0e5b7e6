/*
 * Streams a level as the XML of a one-layer Tiled map into a byte array, from front to back. The
 * writer cannot go back, so the order of the calls is the order in the file: an element's
 * attributes come before its content, and what is opened is closed in reverse. The tileset stands
 * before the layer whose gids refer to it, and the same first gid goes into both.
 */
#include "formats/tiled/TmxWriter.h"

#include <QXmlStreamWriter>

#include "formats/tiled/TiledCsvData.h"
#include "formats/tiled/TiledLayerData.h"
#include "formats/tiled/TiledMapProperties.h"
#include "formats/tiled/TsxWriter.h"

namespace zunk {

QByteArray TmxWriter::Write(const Level& level, const ExportOptions& options, const ZunkTileset& tileset,
                            TiledLayerEncoding encoding, bool embedTileset)
{
    constexpr std::uint32_t kFirstGid = 1;
    const QString tileSize = QString::number(kCellSize);
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(1);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("map"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1.8"));
    xml.writeAttribute(QStringLiteral("orientation"), QStringLiteral("orthogonal"));
    xml.writeAttribute(QStringLiteral("renderorder"), QStringLiteral("right-down"));
    xml.writeAttribute(QStringLiteral("width"), QString::number(kColumns));
    xml.writeAttribute(QStringLiteral("height"), QString::number(kRows));
    xml.writeAttribute(QStringLiteral("tilewidth"), tileSize);
    xml.writeAttribute(QStringLiteral("tileheight"), tileSize);
    xml.writeAttribute(QStringLiteral("infinite"), QStringLiteral("0"));
    // The map has one layer, with id 1, and no objects, so the next free ids are 2 and 1.
    xml.writeAttribute(QStringLiteral("nextlayerid"), QStringLiteral("2"));
    xml.writeAttribute(QStringLiteral("nextobjectid"), QStringLiteral("1"));

    xml.writeStartElement(QStringLiteral("properties"));
    for (const auto& property : TiledMapProperties::Of(level, options)) {
        // writeEmptyElement leaves the tag open for the attributes that follow, and the next write
        // closes it, so it has no end call.
        xml.writeEmptyElement(QStringLiteral("property"));
        xml.writeAttribute(QStringLiteral("name"), property.name);
        // Tiled takes a property without a type as a string.
        if (property.type != QLatin1String("string"))
            xml.writeAttribute(QStringLiteral("type"), property.type);
        xml.writeAttribute(QStringLiteral("value"), property.value.toString());
    }
    xml.writeEndElement();

    if (embedTileset) {
        // WriteElement has to end the element it starts, or the layer would land inside the
        // tileset.
        TsxWriter::WriteElement(xml, tileset, kFirstGid);
    } else {
        xml.writeEmptyElement(QStringLiteral("tileset"));
        xml.writeAttribute(QStringLiteral("firstgid"), QString::number(kFirstGid));
        xml.writeAttribute(QStringLiteral("source"), tileset.FileName(QStringLiteral("tsx")));
    }

    xml.writeStartElement(QStringLiteral("layer"));
    xml.writeAttribute(QStringLiteral("id"), QStringLiteral("1"));
    xml.writeAttribute(QStringLiteral("name"), QStringLiteral("level"));
    xml.writeAttribute(QStringLiteral("width"), QString::number(kColumns));
    xml.writeAttribute(QStringLiteral("height"), QString::number(kRows));
    xml.writeStartElement(QStringLiteral("data"));
    // Serves the CSV and per-tile forms; the base64 form is made from the cells again.
    const auto gids = TiledLayerData::Gids(level.AllCells(), kFirstGid);
    switch (encoding) {
    case TiledLayerEncoding::Csv:
        xml.writeAttribute(QStringLiteral("encoding"), QStringLiteral("csv"));
        xml.writeCharacters(TiledCsvData::Text(gids));
        break;
    case TiledLayerEncoding::Xml:
        for (const std::uint32_t gid : gids) {
            xml.writeEmptyElement(QStringLiteral("tile"));
            xml.writeAttribute(QStringLiteral("gid"), QString::number(gid));
        }
        break;
    // Takes in whatever is neither CSV nor per-tile XML, so an encoding added to the enum would be
    // written as base64 unless it gets a case of its own.
    default:
        xml.writeAttribute(QStringLiteral("encoding"), QStringLiteral("base64"));
        // In TMX, raw base64 is told by the absence of a compression attribute.
        if (encoding != TiledLayerEncoding::Base64)
            xml.writeAttribute(QStringLiteral("compression"), TiledCompressionName(encoding));
        xml.writeCharacters(QString::fromLatin1(TiledLayerData::Base64Text(level.AllCells(), kFirstGid, encoding)));
        break;
    }
    xml.writeEndElement(); // data
    xml.writeEndElement(); // layer
    xml.writeEndElement(); // map
    xml.writeEndDocument();
    return bytes;
}

} // namespace zunk
