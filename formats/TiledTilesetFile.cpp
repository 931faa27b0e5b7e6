/*
 * Loads a tileset from the path a map gives, resolved against the map's folder, and picks the
 * reader by the first character of the content instead of the file's extension. Two paths run side
 * by side: the real one opens the file, the shown one goes into messages. The size limit is
 * checked before any parsing, and every failure raised here is a FormatError under the shown name.
 */
#include "formats/TiledTilesetFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

#include "formats/FormatError.h"
#include "formats/TiledJsonDocument.h"
#include "formats/TsjReader.h"
#include "formats/TsxReader.h"

namespace zunk {

namespace {

// "maps/zunk-plain.tsx" for a map shown as "maps/level-005.tmx"; just the source beside a bare name.
QString Beside(const QString& file, const QString& source)
{
    // An absolute reference ignores the map's folder.
    if (QFileInfo(source).isAbsolute())
        return source;
    const QString folder = QFileInfo(file).path();
    // QFileInfo gives "." as the path of a bare name; without this test a message would read
    // "./source".
    return folder == QLatin1String(".") ? source : QDir(folder).filePath(source);
}

} // namespace

TiledTilesetInfo TiledTilesetFile::Load(const QString& mapPath, const QString& shownMap, const QString& source)
{
    const QString path = Beside(mapPath, source);
    const QString shown = Beside(shownMap, source);
    QFile file(path);
    // The isFile test keeps a folder from being opened as a tileset.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        throw FormatError(shown,
                          QStringLiteral("the tileset cannot be read: %1")
                              .arg(QFileInfo::exists(path) ? file.errorString() : QStringLiteral("no such file")));
    if (file.size() > kMaxSize)
        throw FormatError(shown, QStringLiteral("the tileset is %1 bytes, more than the %2 a tileset may have")
                                     .arg(file.size())
                                     .arg(kMaxSize));
    // One byte beyond the limit is asked for, so a file that grew after the size test is still
    // noticed.
    const QByteArray bytes = file.read(kMaxSize + 1);
    if (bytes.size() > kMaxSize)
        throw FormatError(shown, QStringLiteral("the tileset is more than %1 bytes").arg(kMaxSize));

    // Blanks before the brace are tolerated; whatever does not start with "{" is tried as XML.
    const QByteArray start = bytes.trimmed().left(1);
    if (start == "{")
        return TsjReader::ReadObject(TiledJsonDocument::Parse(bytes, shown));

    QXmlStreamReader xml(bytes);
    if (xml.readNextStartElement()) {
        if (xml.name() != QLatin1String("tileset"))
            throw FormatError(shown, QStringLiteral("not a tileset: the root element is <%1>").arg(xml.name()),
                              static_cast<int>(xml.lineNumber()), static_cast<int>(xml.columnNumber()) + 1);
        TiledTilesetInfo info = TsxReader::ReadElement(xml);
        // Reads on to the end of the document, so that broken text after the root element is
        // reported too.
        while (!xml.atEnd() && !xml.hasError())
            xml.readNext();
        // An XML error met inside ReadElement or after it falls through to the malformed XML error
        // below.
        if (!xml.hasError())
            return info;
    }
    if (!xml.hasError())
        throw FormatError(shown, QStringLiteral("not a tileset: the file is empty"));
    throw FormatError(shown, QStringLiteral("malformed XML: %1").arg(xml.errorString()),
                      static_cast<int>(xml.lineNumber()), static_cast<int>(xml.columnNumber()) + 1);
}

} // namespace zunk
