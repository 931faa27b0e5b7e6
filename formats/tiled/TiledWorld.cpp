/*
 * Lays maps out on a grid by their position in the list and writes the result as indented JSON; an
 * empty list still gives a document, with no maps in it.
 */
#include "formats/tiled/TiledWorld.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace zunk {

QPoint TiledWorld::Place(int index)
{
    // Filled row by row: index 10 is column 2 of row 1, so x is 2 * kSlotWidth and y is
    // kSlotHeight.
    return {index % kColumns * kSlotWidth, index / kColumns * kSlotHeight};
}

QByteArray TiledWorld::Write(const QStringList& mapFileNames)
{
    QJsonArray maps;
    for (int i = 0; i < mapFileNames.size(); ++i) {
        const QPoint place = Place(i);
        maps.append(QJsonObject{
            {QStringLiteral("fileName"), mapFileNames[i]},
            {QStringLiteral("x"), place.x()},
            {QStringLiteral("y"), place.y()},
            {QStringLiteral("width"), LevelPicture::kWidth},
            {QStringLiteral("height"), LevelPicture::kHeight},
        });
    }
    const QJsonObject world{
        {QStringLiteral("maps"), maps},
        {QStringLiteral("onlyShowAdjacentMaps"), false},
        {QStringLiteral("type"), QStringLiteral("world")},
    };
    return QJsonDocument(world).toJson(QJsonDocument::Indented);
}

} // namespace zunk
