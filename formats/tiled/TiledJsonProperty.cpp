/*
 * Builds and searches the objects that hold custom properties.
 */
#include "formats/tiled/TiledJsonProperty.h"

namespace zunk {

QJsonObject TiledJsonProperty::Make(const QString& name, const QString& type, const QJsonValue& value)
{
    return QJsonObject{
        {QStringLiteral("name"), name}, {QStringLiteral("type"), type}, {QStringLiteral("value"), value}};
}

// The first entry of that name wins. An entry that is not an object reads as an empty one, so it
// cannot match a non-empty name.
QJsonValue TiledJsonProperty::Find(const QJsonArray& properties, const QString& name)
{
    for (const auto& entry : properties) {
        const QJsonObject property = entry.toObject();
        if (property.value(QStringLiteral("name")).toString() == name)
            return property.value(QStringLiteral("value"));
    }
    return QJsonValue(QJsonValue::Undefined);
}

} // namespace zunk
