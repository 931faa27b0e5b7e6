// Fuzzes the merge of exported maps into a world file found beside them: whatever the bytes, it
// either refuses with a reason or gives a world that keeps every map it had, holds each exported
// map once, puts each new one at its level's place when that is free and else at the first
// place after the 112 levels' that no map covers (tested here map against map, slot by slot), and
// stays as it is when merged again.
// The first byte picks which levels are exported (a run of 1 to 112 of them from a level the
// second byte picks); the rest is the world file.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRect>
#include <QSet>
#include <QString>

#include "formats/FormatError.h"
#include "formats/picture/LevelPicture.h"
#include "formats/tiled/TiledWorld.h"

namespace {

using zunk::LevelPicture;
using zunk::TiledWorld;

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "fuzz_tiledworld: %s\n", what);
    std::abort();
}

QRect AreaOf(const QJsonObject& map)
{
    const auto size = [&](const char* name, int fallback) {
        const QJsonValue value = map.value(QLatin1String(name));
        return value.isDouble() ? value.toInt() : fallback;
    };
    return {map.value(QStringLiteral("x")).toInt(), map.value(QStringLiteral("y")).toInt(),
            std::max(1, size("width", LevelPicture::kWidth)), std::max(1, size("height", LevelPicture::kHeight))};
}

QRect SlotArea(int slot)
{
    return {slot % TiledWorld::kColumns * TiledWorld::kSlotWidth, slot / TiledWorld::kColumns * TiledWorld::kSlotHeight,
            LevelPicture::kWidth, LevelPicture::kHeight};
}

// True when a map of the world other than `except` covers the slot.
bool Covered(const std::vector<QJsonObject>& maps, int slot, const QJsonObject* except)
{
    const QRect area = SlotArea(slot);
    for (const QJsonObject& map : maps)
        if (&map != except && AreaOf(map).intersects(area))
            return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const int count = data[0] % 112 + 1;
    const int first = data[1] % (113 - count) + 1;
    std::vector<TiledWorld::Map> exported;
    for (int n = first; n < first + count; ++n)
        exported.emplace_back(n, QStringLiteral("level-%1.tmx").arg(n, 3, 10, QLatin1Char('0')));
    const QByteArray existing(reinterpret_cast<const char*>(data + 2), qsizetype(size - 2));

    std::optional<QByteArray> merged;
    try {
        merged = TiledWorld::Merge(existing, exported);
    } catch (const zunk::FormatError& refusal) {
        if (refusal.Message().isEmpty())
            Fail("refused without a reason");
        return 0;
    }
    try {
        if (TiledWorld::Merge(*merged, exported) != *merged)
            Fail("merged again, the world changed");
    } catch (const zunk::FormatError&) {
        Fail("merged again, the world changed");
    }

    const QJsonArray before = QJsonDocument::fromJson(existing).object().value(QStringLiteral("maps")).toArray();
    QSet<QString> had;
    for (const QJsonValue& map : before)
        had.insert(map.toObject().value(QStringLiteral("fileName")).toString());
    std::vector<QJsonObject> after;
    for (const QJsonValue& map : QJsonDocument::fromJson(*merged).object().value(QStringLiteral("maps")).toArray())
        after.push_back(map.toObject());
    qsizetype added = 0;
    for (const auto& [number, name] : exported)
        added += had.contains(name) ? 0 : 1;
    if (*merged == existing ? added != 0 : qsizetype(after.size()) != before.size() + added)
        Fail("maps lost, or an exported one not added once");
    for (const QJsonValue& map : before)
        if (std::find(after.begin(), after.end(), map.toObject()) == after.end())
            Fail("a map of the world was changed");

    for (const auto& [number, exportedName] : exported) {
        const QString& name = exportedName;
        if (had.contains(name))
            continue;
        const auto it = std::find_if(after.begin(), after.end(), [&](const QJsonObject& map) {
            return map.value(QStringLiteral("fileName")).toString() == name;
        });
        if (it == after.end())
            Fail("an exported map is missing");
        const QJsonObject* self = &*it;
        const QRect area = AreaOf(*self);
        if (Covered(after, number - 1, self) ? area == SlotArea(number - 1) : area != SlotArea(number - 1))
            Fail("a new map is not at its level's place though it was free, or lies on another");
        if (area == SlotArea(number - 1))
            continue;
        const int slot = area.y() / TiledWorld::kSlotHeight * TiledWorld::kColumns + area.x() / TiledWorld::kSlotWidth;
        if (area.x() < 0 || area.y() < 0 || slot < 112 || area != SlotArea(slot) || Covered(after, slot, self))
            Fail("a new map is not in a free place after the levels'");
        // Every place before it taken (looked at up to a bound: a map may cover millions of them).
        for (int passed = 112; passed < std::min(slot, 112 + (1 << 14)); ++passed)
            if (!Covered(after, passed, self))
                Fail("a new map passed over a free place");
    }
    return 0;
}
