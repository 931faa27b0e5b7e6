/*
 * Parses JSON bytes with Qt and returns the top-level object; a syntax error or any other
 * top-level value is thrown as a FormatError.
 */
#include "formats/tiled/TiledJsonDocument.h"

#include <algorithm>

#include <QJsonDocument>
#include <QJsonParseError>

#include "formats/FormatError.h"

namespace zunk {

QJsonObject TiledJsonDocument::Parse(const QByteArray& bytes, const QString& shownName)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        // Qt gives a byte offset only; lines and columns are what an editor can jump to.
        const qsizetype offset = std::clamp<qsizetype>(parseError.offset, 0, bytes.size());
        int line = 1;
        qsizetype lineStart = 0;
        // The clamped offset keeps this loop inside `bytes`; `lineStart` ends up just after the
        // last line break before the error.
        for (qsizetype i = 0; i < offset; ++i)
            if (bytes[i] == '\n') {
                ++line;
                lineStart = i + 1;
            }
        // Decoding first makes the column count UTF-16 units, not bytes: an é before the error
        // takes two bytes but one column.
        const int column = static_cast<int>(QString::fromUtf8(bytes.mid(lineStart, offset - lineStart)).size()) + 1;
        throw FormatError(shownName, QStringLiteral("malformed JSON: %1").arg(parseError.errorString()), line, column);
    }
    if (!document.isObject())
        throw FormatError(shownName, QStringLiteral("malformed JSON: the file is not one JSON object"), 1, 1);
    return document.object();
}

} // namespace zunk
