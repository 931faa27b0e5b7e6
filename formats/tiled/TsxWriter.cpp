/*
 * Streams the tileset as XML in document order. File wraps WriteElement in an XML declaration and
 * document end, while a map's writer can call WriteElement on its own open stream. Each element's
 * attributes have to be written before its first child, because the stream closes the start tag
 * there.
 */
#include "formats/tiled/TsxWriter.h"

namespace zunk {

namespace {

void WriteProperty(QXmlStreamWriter& xml, const QString& name, const QString& type, const QString& value)
{
    xml.writeStartElement(QStringLiteral("property"));
    xml.writeAttribute(QStringLiteral("name"), name);
    // Tiled takes a property without a type as a string, so the callers pass an empty type for
    // text.
    if (!type.isEmpty())
        xml.writeAttribute(QStringLiteral("type"), type);
    xml.writeAttribute(QStringLiteral("value"), value);
    xml.writeEndElement();
}

} // namespace

QByteArray TsxWriter::File(const ZunkTileset& tileset)
{
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(1);
    xml.writeStartDocument();
    WriteElement(xml, tileset, 0);
    xml.writeEndDocument();
    return bytes;
}

void TsxWriter::WriteElement(QXmlStreamWriter& xml, const ZunkTileset& tileset, std::uint32_t firstGid)
{
    const QString size = QString::number(kCellSize);
    xml.writeStartElement(QStringLiteral("tileset"));
    // Gids in a map start at 1, so 0 is free to mean a file of its own, which carries the format
    // version instead.
    if (firstGid != 0)
        xml.writeAttribute(QStringLiteral("firstgid"), QString::number(firstGid));
    else
        xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1.8"));
    xml.writeAttribute(QStringLiteral("name"), tileset.Name());
    xml.writeAttribute(QStringLiteral("tilewidth"), size);
    xml.writeAttribute(QStringLiteral("tileheight"), size);
    xml.writeAttribute(QStringLiteral("tilecount"), QString::number(ZunkTileset::kTileCount));
    xml.writeAttribute(QStringLiteral("columns"), QString::number(ZunkTileset::kTileCount));

    xml.writeStartElement(QStringLiteral("properties"));
    WriteProperty(xml, QStringLiteral("look"), {}, tileset.LookName());
    WriteProperty(xml, QString::fromLatin1(ZunkTileset::kMarkerProperty), QStringLiteral("bool"),
                  QStringLiteral("true"));
    xml.writeEndElement();

    // An empty element takes the attributes that follow and needs no writeEndElement; one here
    // would close the tileset too early.
    xml.writeEmptyElement(QStringLiteral("image"));
    xml.writeAttribute(QStringLiteral("source"), tileset.ImageFileName());
    // 16 tiles of 16 pixels in one row give a width of 256.
    xml.writeAttribute(QStringLiteral("width"), QString::number(kCellSize * ZunkTileset::kTileCount));
    xml.writeAttribute(QStringLiteral("height"), size);

    for (int code = 0; code < ZunkTileset::kTileCount; ++code) {
        const QString meaning = QString::fromLatin1(kTileMeanings[static_cast<std::size_t>(code)]);
        xml.writeStartElement(QStringLiteral("tile"));
        // Local id and code are the same number, so a gid less the first gid is the code: 6 - 1 =
        // 5.
        xml.writeAttribute(QStringLiteral("id"), QString::number(code));
        xml.writeAttribute(QStringLiteral("type"), meaning);
        xml.writeStartElement(QStringLiteral("properties"));
        WriteProperty(xml, QStringLiteral("code"), QStringLiteral("int"), QString::number(code));
        WriteProperty(xml, QStringLiteral("name"), {}, meaning);
        // Closes the properties, and the next call closes the tile.
        xml.writeEndElement();
        xml.writeEndElement();
    }
    xml.writeEndElement();
}

} // namespace zunk
