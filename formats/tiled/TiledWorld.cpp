/*
 * Lays exported maps out on a grid of slots, counted from 0 row by row, and reads and writes them
 * as Tiled's JSON world file. Writing a new world is a merge into an empty one, so a single
 * routine holds the placement rules. The merge checks the existing file, turns the areas its maps
 * cover into taken rows for each column, and gives each new map its level's slot or a spare one.
 * Each slot handed out is marked as taken before the next map is placed. The maps are then sorted
 * by position and put back into the same JSON object.
 */
#include "formats/tiled/TiledWorld.h"

#include <algorithm>
#include <array>
#include <limits>
#include <tuple>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRect>
#include <QSet>

#include "files/BoundedFile.h"
#include "formats/FormatError.h"
#include "level/LevelLayout.h"

namespace zunk {

namespace {

// The pixels a map of the world covers. A width or height that is missing or no number counts as a
// level picture's; a size of 0 or less becomes 1, so the rectangle is not empty and still covers a
// point.
QRect Area(const QJsonObject& map)
{
    const auto size = [&](const char* name, int fallback) {
        const QJsonValue value = map.value(QLatin1String(name));
        return value.isDouble() ? value.toInt() : fallback;
    };
    return {map.value(QStringLiteral("x")).toInt(), map.value(QStringLiteral("y")).toInt(),
            std::max(1, size("width", LevelPicture::kWidth)), std::max(1, size("height", LevelPicture::kHeight))};
}

// The places of the world's slots that its maps cover, column by column as rows from..to, so that
// a free place is found in a few lookups however many maps the world holds (a world of tens of
// thousands of maps, each tested against every other, took hours).
class TakenSlots {
public:
    // Turns each area into a span of rows for every column it touches. An area counts against a
    // slot only where it meets the picture, not the gap beside or below it.
    explicit TakenSlots(const std::vector<QRect>& areas)
    {
        for (const QRect& area : areas) {
            // In 64 bits: an area may reach past the ints it is given in.
            const qint64 left = area.x();
            const qint64 right = left + area.width() - 1;
            const qint64 top = area.y();
            const qint64 bottom = top + area.height() - 1;
            // Division rounds toward zero, so without this an area wholly above the world, with a
            // bottom of -5 say, would come out as reaching row 0.
            if (bottom < 0)
                continue;
            // The first row whose picture reaches down to `top`. A top of kHeight - 1, the last
            // line of row 0's picture, gives row 0; a top of kHeight, the first line of the gap,
            // gives row 1. An area lying wholly in a gap ends with fromRow above toRow and takes
            // nothing.
            const qint64 fromRow = std::max<qint64>(0, Ceil(top - (LevelPicture::kHeight - 1), kSlotHeight));
            const qint64 toRow = bottom / kSlotHeight;
            for (int column = 0; column < TiledWorld::kColumns; ++column) {
                const qint64 columnLeft = qint64(column) * kSlotWidth;
                if (left <= columnLeft + LevelPicture::kWidth - 1 && columnLeft <= right && fromRow <= toRow)
                    m_columns[static_cast<std::size_t>(column)].emplace_back(fromRow, toRow);
            }
        }
        for (auto& rows : m_columns) {
            // Sorted by first row, overlapping or touching spans can be joined in one pass: 0..2
            // and 3..5 become 0..5. The lookup relies on the spans being in order and not
            // overlapping.
            std::sort(rows.begin(), rows.end());
            std::vector<Rows> merged;
            for (const Rows& span : rows)
                if (!merged.empty() && span.first <= merged.back().second + 1)
                    merged.back().second = std::max(merged.back().second, span.second);
                else
                    merged.push_back(span);
            rows = std::move(merged);
        }
    }

    bool IsFree(qint64 slot) const
    {
        return FirstFreeRow(int(slot % TiledWorld::kColumns), slot / TiledWorld::kColumns)
               == slot / TiledWorld::kColumns;
    }

    // The first slot from `slot` on that no map covers.
    qint64 FirstFree(qint64 slot) const
    {
        const qint64 row = slot / TiledWorld::kColumns;
        qint64 best = std::numeric_limits<qint64>::max();
        for (int column = 0; column < TiledWorld::kColumns; ++column) {
            // Columns left of the slot's own start a row later, as their places in this row come
            // before `slot`. From slot 114 (row 14, column 2), columns 0 and 1 are searched from
            // row 15, the others from row 14.
            const qint64 from = column < slot % TiledWorld::kColumns ? row + 1 : row;
            best = std::min(best, FirstFreeRow(column, from) * TiledWorld::kColumns + column);
        }
        return best;
    }

    // Marks a slot that was found free. The row goes in as a span of its own at its sorted
    // position, not joined to its neighbours; FirstFreeRow steps across touching spans.
    void Take(qint64 slot)
    {
        const int column = int(slot % TiledWorld::kColumns);
        const qint64 row = slot / TiledWorld::kColumns;
        auto& rows = m_columns[static_cast<std::size_t>(column)];
        rows.insert(std::upper_bound(rows.begin(), rows.end(), Rows(row, row)), Rows(row, row));
    }

private:
    using Rows = std::pair<qint64, qint64>;
    static constexpr qint64 kSlotWidth = TiledWorld::kSlotWidth;
    static constexpr qint64 kSlotHeight = TiledWorld::kSlotHeight;

    // Division rounded up, for negative values too: 7 by 3 gives 3, and -5 by 3 gives -1.
    static qint64 Ceil(qint64 value, qint64 by) { return value >= 0 ? (value + by - 1) / by : -(-value / by); }

    // The first row from `row` on in the column that no span holds.
    qint64 FirstFreeRow(int column, qint64 row) const
    {
        const auto& rows = m_columns[static_cast<std::size_t>(column)];
        // The last span starting at or before the row, and those after it while they join on.
        auto it = std::upper_bound(rows.begin(), rows.end(), Rows(row, std::numeric_limits<qint64>::max()));
        // The search found the first span starting after the row; the one before it is the only
        // earlier span that can still hold the row.
        if (it != rows.begin())
            --it;
        // With spans 0..2, 3..3 and 7..9, row 1 moves to 3, then to 4, and stops there because 7
        // lies beyond it. The maximum leaves the row alone when the span ended before it.
        for (; it != rows.end() && it->first <= row; ++it)
            row = std::max(row, it->second + 1);
        return row;
    }

    // For each column its taken rows, both ends included, sorted and without overlap.
    std::array<std::vector<Rows>, TiledWorld::kColumns> m_columns;
};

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

// Slot 9 is column 1 of row 1, so its corner is one slot width across and one slot height down.
// The products are ints: Merge checks the bottom edge in 64 bits before it calls this.
QPoint SlotPlace(int slot)
{
    return {slot % TiledWorld::kColumns * TiledWorld::kSlotWidth,
            slot / TiledWorld::kColumns * TiledWorld::kSlotHeight};
}

} // namespace

// Levels count from 1 and slots from 0: level 1 lies at the origin, level 10 in slot 9.
QPoint TiledWorld::Place(int number)
{
    return SlotPlace(number - 1);
}

QByteArray TiledWorld::Write(const std::vector<Map>& maps)
{
    const QJsonObject empty{
        {QStringLiteral("maps"), QJsonArray()},
        {QStringLiteral("onlyShowAdjacentMaps"), false},
        {QStringLiteral("type"), QStringLiteral("world")},
    };
    return Merge(QJsonDocument(empty).toJson(), maps);
}

QByteArray TiledWorld::Merge(const QByteArray& existing, const std::vector<Map>& maps)
{
    // Read only this far: what lies beyond would be taken for a JSON fault at the cut.
    if (existing.size() > kMaxSize)
        throw FormatError(QString(), QStringLiteral("it has ") + MoreThanLimitText(kMaxSize));
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(existing, &error);
    if (error.error != QJsonParseError::NoError) {
        throw FormatError(QString(),
                          QStringLiteral("it is not JSON (%1 at byte %2)").arg(error.errorString()).arg(error.offset));
    }
    QJsonObject world = document.object();
    const QJsonValue type = world.value(QStringLiteral("type"));
    // A missing "type" is accepted, a different one is not. Asking an object of a document that is
    // none gives an empty object, so the lookups before this test do no harm.
    if (!document.isObject() || (!type.isUndefined() && type != QJsonValue(QStringLiteral("world")))
        || !world.value(QStringLiteral("maps")).isArray()) {
        throw FormatError(
            QString(), QStringLiteral("it is not a Tiled world file (an object of \"type\" \"world\" with \"maps\")"));
    }
    std::vector<QJsonObject> placed;
    std::vector<QRect> areas;
    QSet<QString> names;
    for (const QJsonValue& value : world.value(QStringLiteral("maps")).toArray()) {
        const QJsonObject map = value.toObject();
        if (!value.isObject() || !map.value(QStringLiteral("fileName")).isString()
            || !map.value(QStringLiteral("x")).isDouble() || !map.value(QStringLiteral("y")).isDouble()) {
            throw FormatError(QString(), QStringLiteral("a map of its \"maps\" has no \"fileName\", \"x\" and \"y\""));
        }
        placed.push_back(map);
        areas.push_back(Area(map));
        names.insert(map.value(QStringLiteral("fileName")).toString());
    }
    // Every map placed already (a world Tiled saved in its own layout): the file stays as it is.
    if (std::all_of(maps.begin(), maps.end(), [&](const Map& map) { return names.contains(map.second); }))
        return existing;
    TakenSlots taken(areas);
    // Slots below this belong to the levels, even those whose level is not in the world yet.
    qint64 nextSpare = kLevelCount;
    std::vector<Map> sorted = maps;
    // By level, then file name, so which map gets a contested place does not depend on the order
    // of the list.
    std::sort(sorted.begin(), sorted.end());
    for (const auto& [number, fileName] : sorted) {
        // Also passes over a file listed twice, since each name is added once its map is placed.
        if (names.contains(fileName))
            continue;
        qint64 slot = number - 1;
        // If a moved map covers level 5's slot 4, the level goes to slot 112 or the first free one
        // after it. Keeping the result in nextSpare lets the next search start there, as
        // everything between kLevelCount and it is taken.
        if (!taken.IsFree(slot))
            slot = nextSpare = taken.FirstFree(nextSpare);
        // Computed in 64 bits, as the bottom edge must fit an int before the slot is cast down and
        // turned into a QPoint.
        const qint64 lastY = slot / kColumns * kSlotHeight + LevelPicture::kHeight;
        if (slot < 0 || lastY > std::numeric_limits<int>::max()) {
            throw FormatError(QString(), QStringLiteral("its maps leave no free place for another"));
        }
        taken.Take(slot);
        names.insert(fileName);
        placed.push_back(NewMap(fileName, SlotPlace(int(slot))));
    }
    // Row by row, as the world shows them: the same file whatever order the maps came in.
    using Key = std::tuple<double, double, QString>;
    // Points into `placed`, which must not grow from here on.
    std::vector<std::pair<Key, const QJsonObject*>> order;
    order.reserve(placed.size());
    for (const QJsonObject& map : placed)
        order.emplace_back(Key(map.value(QStringLiteral("y")).toDouble(), map.value(QStringLiteral("x")).toDouble(),
                               map.value(QStringLiteral("fileName")).toString()),
                           &map);
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QJsonArray array;
    for (const auto& [key, map] : order)
        array.append(*map);
    world.insert(QStringLiteral("maps"), array);
    return QJsonDocument(world).toJson(QJsonDocument::Indented);
}

} // namespace zunk
