#include "formats/tiled/TiledTilesetFiles.h"

#include <algorithm>
#include <optional>

#include <QJsonObject>
#include <QXmlStreamReader>

#include "formats/DiskSideFiles.h"
#include "formats/FormatError.h"
#include "formats/tiled/TiledJsonDocument.h"
#include "formats/tiled/TiledXmlText.h"
#include "formats/tiled/TsjReader.h"
#include "formats/tiled/TsxReader.h"

namespace zunk {

namespace {

// `name` with each lone surrogate written as "\\uD800", as nothing can print one.
QString WrittenOut(const QString& name)
{
    QString out;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        const bool pair = c.isHighSurrogate() && i + 1 < name.size() && name[i + 1].isLowSurrogate();
        if (pair) {
            out += c;
            out += name[++i];
        } else if (c.isSurrogate()) {
            out += QStringLiteral("\\u") + QString::number(c.unicode(), 16).toUpper();
        } else {
            out += c;
        }
    }
    return out;
}

// A file is not known to be a tileset until its root element or its "type" says so: until then
// nothing of it is told, not even where it went wrong (a place says how long its lines are).
FormatError Unplaced(const FormatError& failure)
{
    return FormatError(failure.File(), failure.Message());
}

TiledTilesetInfo ParseTileset(const QByteArray& bytes, const QString& shown)
{
    const QByteArray start = bytes.trimmed().left(1);
    if (start == "{") {
        QJsonObject object;
        try {
            object = TiledJsonDocument::Parse(bytes, shown);
        } catch (const FormatError& failure) {
            throw Unplaced(failure);
        }
        // Tiled writes "type": "tileset" into a tileset file; files from before it did have the
        // tile size at least.
        const QJsonValue type = object.value(QStringLiteral("type"));
        if (!type.isUndefined() && type != QJsonValue(QStringLiteral("tileset")))
            throw FormatError(shown, QStringLiteral("not a tileset: its \"type\" is not \"tileset\""));
        if (type.isUndefined()
            && !(object.value(QStringLiteral("tilewidth")).isDouble()
                 && object.value(QStringLiteral("tileheight")).isDouble()))
            throw FormatError(shown, QStringLiteral("not a tileset: it has no \"type\" and no tile size"));
        return TsjReader::ReadObject(object);
    }

    std::optional<TiledXmlText> decoded;
    try {
        decoded.emplace(bytes, shown);
    } catch (const FormatError& failure) {
        throw Unplaced(failure);
    }
    if (decoded->RootName() != u"tileset")
        throw FormatError(shown, start.isEmpty()
                                     ? QStringLiteral("not a tileset: the file is empty")
                                     : QStringLiteral("not a tileset: it is not XML with a <tileset> root element"));
    decoded->Check();
    QXmlStreamReader xml(decoded->Text());
    const auto here = [&] {
        return std::pair{static_cast<int>(xml.lineNumber()), static_cast<int>(xml.columnNumber()) + 1};
    };
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("tileset")) {
        const auto [line, column] = here();
        throw FormatError(shown,
                          xml.hasError() ? QStringLiteral("malformed XML: %1").arg(xml.errorString())
                                         : QStringLiteral("not a tileset: it is not XML with a <tileset> root element"),
                          line, column);
    }
    TiledTilesetInfo info = TsxReader::ReadElement(xml);
    while (!xml.atEnd() && !xml.hasError())
        xml.readNext();
    if (xml.hasError()) {
        const auto [line, column] = here();
        throw FormatError(shown, QStringLiteral("malformed XML: %1").arg(xml.errorString()), line, column);
    }
    return info;
}

} // namespace

FormatError TiledTilesetFiles::NamedAt(const FormatError& failure, const FormatError& reference)
{
    // A line above 0 already points into the tileset file, so the map's reference is left out.
    if (failure.Line() > 0)
        return failure;
    return FormatError(failure.File(), QStringLiteral("%1 (%2 names it)").arg(failure.Message(), reference.Place()));
}

TiledTilesetInfo TiledTilesetFiles::Load(SideFiles& files, const ImportSource& map, const QString& source)
{
    // A JSON string may hold a lone surrogate ("\ud800"), which a file name cannot: it would
    // reach the file with U+FFFD in its place, so it is refused as such a name on the command
    // line is.
    if (!QStringView(source).isValidUtf16())
        throw FormatError(DiskSideFiles::Beside(map.shownName, WrittenOut(source)),
                          QStringLiteral("the name is not valid in the system's encoding of file names (UTF-8): it "
                                         "holds a lone surrogate, so zunk-cli cannot be sure to reach this very "
                                         "file; rename it"));
    // A file larger than a tileset, or than the budget has left, is not read at all.
    SideFiles::File file;
    try {
        file = files.Read(map.path, map.shownName, source, std::min(kMaxSize, kMaxTotalSize - m_bytesRead));
    } catch (const FormatError& failure) {
        throw FormatError(failure.File(), QStringLiteral("the tileset cannot be read: ") + failure.Message());
    }
    const QString& shown = file.shownName;
    const auto key = std::pair{file.identity.device, file.identity.file};
    if (const auto found = m_read.find(key); found != m_read.end())
        return found->second;
    if (file.size > kMaxSize)
        throw FormatError(shown, QStringLiteral("the tileset is %1 bytes, more than the %2 a tileset may have")
                                     .arg(file.size)
                                     .arg(kMaxSize));
    const auto overBudget = [&] {
        return FormatError(shown, QStringLiteral("the tileset files of the map come to more than %1 bytes, "
                                                 "more than one map may read")
                                      .arg(kMaxTotalSize));
    };
    if (m_bytesRead + file.size > kMaxTotalSize)
        throw overBudget();
    if (file.bytes.size() > kMaxSize)
        throw FormatError(shown, QStringLiteral("the tileset is more than %1 bytes").arg(kMaxSize));
    m_bytesRead += file.bytes.size();
    if (m_bytesRead > kMaxTotalSize)
        throw overBudget();

    const TiledTilesetInfo info = ParseTileset(file.bytes, shown);
    m_read.emplace(key, info);
    return info;
}

} // namespace zunk
