#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace zunk {

// Tiled's JSON form of a custom property: {"name": ..., "type": ..., "value": ...}.
class TiledJsonProperty {
public:
    static QJsonObject Make(const QString& name, const QString& type, const QJsonValue& value);
    // The value of the property called `name` in a "properties" array; undefined when absent.
    static QJsonValue Find(const QJsonArray& properties, const QString& name);
};

} // namespace zunk
