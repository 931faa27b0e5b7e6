#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace zunk {

// Parses a Tiled JSON file with Qt's parser; a syntax error becomes a FormatError (thrown) at
// the line and column of the parser's offset.
class TiledJsonDocument {
public:
    static QJsonObject Parse(const QByteArray& bytes, const QString& shownName);
};

} // namespace zunk
