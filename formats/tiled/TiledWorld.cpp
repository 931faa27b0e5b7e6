#include "formats/tiled/TiledWorld.h"

#include <algorithm>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRect>

#include "level/LevelLayout.h"

namespace zunk {

namespace {

QRect Area(const QJsonObject& map)
{
    const auto size = [&](const char* name, int fallback) {
        const QJsonValue value = map.value(QLatin1String(name));
        return value.isDouble() ? value.toInt() : fallback;
    };
    return {map.value(QStringLiteral("x")).toInt(), map.value(QStringLiteral("y")).toInt(),
            std::max(1, size("width", LevelPicture::kWidth)), std::max(1, size("height", LevelPicture::kHeight))};
}

QJsonObject NewMap(const QString& fileName, QPoint place)
{
    return QJsonObject{
        {QStringLiteral("fileName"), fileName},
        {QStringLiteral("x"), place.x()},
        {QStringLiteral("y"), place.y()},
        {QStringLiteral("width"), LevelPicture::kWidth},
        {QStringLiteral("height"), LevelPicture::kHeight},
    };
}

QPoint SlotPlace(int slot)
{
    return {slot % TiledWorld::kColumns * TiledWorld::kSlotWidth,
            slot / TiledWorld::kColumns * TiledWorld::kSlotHeight};
}

} // namespace

QPoint TiledWorld::Place(int number)
{
    return SlotPlace(number - 1);
}

QByteArray TiledWorld::Write(const std::vector<Map>& maps)
{
    QString why;
    const QJsonObject empty{
        {QStringLiteral("maps"), QJsonArray()},
        {QStringLiteral("onlyShowAdjacentMaps"), false},
        {QStringLiteral("type"), QStringLiteral("world")},
    };
    return *Merge(QJsonDocument(empty).toJson(), maps, why);
}

std::optional<QByteArray> TiledWorld::Merge(const QByteArray& existing, const std::vector<Map>& maps, QString& why)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(existing, &error);
    if (error.error != QJsonParseError::NoError) {
        why = QStringLiteral("it is not JSON (%1 at byte %2)").arg(error.errorString()).arg(error.offset);
        return std::nullopt;
    }
    QJsonObject world = document.object();
    const QJsonValue type = world.value(QStringLiteral("type"));
    if (!document.isObject() || (!type.isUndefined() && type != QJsonValue(QStringLiteral("world")))
        || !world.value(QStringLiteral("maps")).isArray()) {
        why = QStringLiteral("it is not a Tiled world file (an object of \"type\" \"world\" with \"maps\")");
        return std::nullopt;
    }
    std::vector<QJsonObject> placed;
    for (const QJsonValue& value : world.value(QStringLiteral("maps")).toArray()) {
        const QJsonObject map = value.toObject();
        if (!value.isObject() || !map.value(QStringLiteral("fileName")).isString()
            || !map.value(QStringLiteral("x")).isDouble() || !map.value(QStringLiteral("y")).isDouble()) {
            why = QStringLiteral("a map of its \"maps\" has no \"fileName\", \"x\" and \"y\"");
            return std::nullopt;
        }
        placed.push_back(map);
    }
    const auto named = [&](const QString& fileName) {
        return std::any_of(placed.begin(), placed.end(), [&](const QJsonObject& map) {
            return map.value(QStringLiteral("fileName")).toString() == fileName;
        });
    };
    const auto isFree = [&](QPoint place) {
        const QRect area(place, QSize(LevelPicture::kWidth, LevelPicture::kHeight));
        return std::none_of(placed.begin(), placed.end(),
                            [&](const QJsonObject& map) { return Area(map).intersects(area); });
    };
    // Every map placed already (a world Tiled saved in its own layout): the file stays as it is.
    if (std::all_of(maps.begin(), maps.end(), [&](const Map& map) { return named(map.second); }))
        return existing;
    std::vector<Map> sorted = maps;
    std::sort(sorted.begin(), sorted.end());
    for (const auto& [number, fileName] : sorted) {
        if (named(fileName))
            continue;
        QPoint place = Place(number);
        for (int slot = kLevelCount; !isFree(place); ++slot)
            place = SlotPlace(slot);
        placed.push_back(NewMap(fileName, place));
    }
    // Row by row, as the world shows them: the same file whatever order the maps came in.
    std::stable_sort(placed.begin(), placed.end(), [](const QJsonObject& a, const QJsonObject& b) {
        const auto key = [](const QJsonObject& map) {
            return std::tuple(map.value(QStringLiteral("y")).toDouble(), map.value(QStringLiteral("x")).toDouble(),
                              map.value(QStringLiteral("fileName")).toString());
        };
        return key(a) < key(b);
    });
    QJsonArray array;
    for (const QJsonObject& map : placed)
        array.append(map);
    world.insert(QStringLiteral("maps"), array);
    return QJsonDocument(world).toJson(QJsonDocument::Indented);
}

} // namespace zunk
