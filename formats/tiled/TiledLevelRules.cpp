#include "formats/tiled/TiledLevelRules.h"

#include "formats/tiled/TiledGidResolver.h"

namespace zunk {

namespace {

// Notes that get a line and column when finding it is a scan of the text: a map may ignore
// thousands of layers.
constexpr int kPlacedNotes = 64;

const QString kLevelLayer = QStringLiteral("level");

// How messages name a layer: by its name in an XML map, by its path and name in a JSON one.
QString Where(const TiledTileLayer& layer)
{
    return layer.path.isEmpty() ? QStringLiteral("layer '%1'").arg(layer.name)
                                : QStringLiteral("%1 '%2'").arg(layer.path, layer.name);
}

// What a message about a layer's content starts with: nothing in an XML map, where the place
// says enough, the layer's path and name in a JSON one.
QString Prefix(const TiledTileLayer& layer)
{
    return layer.path.isEmpty() ? QString() : Where(layer) + QStringLiteral(": ");
}

class Notes {
public:
    Notes(const TiledMap& map, QStringList& notes) : m_map(map), m_notes(notes) {}

    void Add(const TiledPlace& place, const QString& message)
    {
        const bool placed = !place.path || m_placed++ < kPlacedNotes;
        m_notes
            << (placed ? TiledLevelRules::At(m_map, place, message) : FormatError(m_map.shownName, message)).ToString();
    }

private:
    const TiledMap& m_map;
    QStringList& m_notes;
    int m_placed = 0;
};

const TiledTileLayer& ChooseLayer(const TiledMap& map, Notes& notes)
{
    const auto& layers = map.tileLayers;
    if (layers.empty())
        throw TiledLevelRules::At(map, map.layersPlace, QStringLiteral("the map has no tile layer"));
    if (layers.size() == 1)
        return layers.front();
    const TiledTileLayer* chosen = nullptr;
    int named = 0;
    for (const auto& layer : layers)
        if (layer.name == kLevelLayer) {
            chosen = chosen ? chosen : &layer;
            ++named;
        }
    if (named == 0)
        throw TiledLevelRules::At(
            map, map.layersPlace,
            QStringLiteral("the map has %1 tile layers and none is named '%2'").arg(layers.size()).arg(kLevelLayer));
    if (named > 1)
        throw TiledLevelRules::At(
            map, map.layersPlace,
            QStringLiteral("the map has %1 tile layers named '%2'; it must be one").arg(named).arg(kLevelLayer));
    for (const auto& layer : layers)
        if (&layer != chosen)
            notes.Add(
                layer.place,
                layer.path.isEmpty()
                    ? QStringLiteral("tile layer '%1' ignored: the level is layer '%2'").arg(layer.name, kLevelLayer)
                    : QStringLiteral("%1: tile layer ignored: the level is layer '%2'").arg(Where(layer), kLevelLayer));
    return *chosen;
}

TiledPlace CellPlace(const TiledTileLayer& layer, int index)
{
    if (!layer.cellPlaces.empty()) {
        const TiledCellPlace& cell = layer.cellPlaces[static_cast<std::size_t>(index)];
        return {cell.line, cell.column, std::nullopt};
    }
    TiledPlace place = layer.dataPlace;
    if (layer.cellsInArray && place.path)
        place.path->push_back(index);
    return place;
}

} // namespace

FormatError TiledLevelRules::At(const TiledMap& map, const TiledPlace& place, const QString& message)
{
    int line = place.line;
    int column = place.column;
    if (place.path && !TiledJsonPlace::Find(map.jsonText, *place.path, line, column))
        line = column = 0;
    return FormatError(map.shownName, message, line, column);
}

void TiledLevelRules::CheckFrame(const TiledMap& map)
{
    if (map.infinite)
        throw At(
            map, map.infinitePlace,
            QStringLiteral("the map is infinite; a level is a finite map of %1 x %2 tiles").arg(kColumns).arg(kRows));
    if (map.sizeFault)
        throw At(map, map.sizeFault->place, map.sizeFault->message);
    if (map.width != kColumns || map.height != kRows)
        throw At(map, map.width != kColumns ? map.widthPlace : map.heightPlace,
                 QStringLiteral("the map is %1 x %2 tiles; a level is %3 x %4")
                     .arg(map.width)
                     .arg(map.height)
                     .arg(kColumns)
                     .arg(kRows));
}

std::optional<LevelOrigin> TiledLevelRules::Origin(const TiledMap& map)
{
    if (!map.levelCrc32)
        return std::nullopt;
    const auto crc = LevelOrigin::ParseCrc32(map.levelCrc32->value);
    if (!crc)
        throw At(map, map.levelCrc32->place,
                 QStringLiteral("the map property level-crc32 '%1' is not a CRC32 (8 hexadecimal digits)")
                     .arg(map.levelCrc32->value.left(20)));
    bool ok = false;
    const int number = map.levelProperty ? map.levelProperty->value.toInt(&ok) : 0;
    return LevelOrigin{ok && number > 0 ? number : 0, *crc};
}

void TiledLevelRules::Judge(const TiledMap& map, Level& level, QStringList& notes)
{
    Notes said(map, notes);
    for (const auto& other : map.otherLayers)
        said.Add(other.place, QStringLiteral("%1%2 '%3' ignored: a level has only tiles")
                                  .arg(other.path.isEmpty() ? QString() : other.path + QStringLiteral(": "), other.kind,
                                       other.name));

    const TiledTileLayer& layer = ChooseLayer(map, said);
    if (layer.sizeFault)
        throw At(map, layer.sizeFault->place, layer.sizeFault->message);
    if (layer.width != kColumns || layer.height != kRows)
        throw At(map, layer.place,
                 QStringLiteral("%1 is %2 x %3 tiles; a level is %4 x %5")
                     .arg(Where(layer), QString::number(layer.width), QString::number(layer.height),
                          QString::number(kColumns), QString::number(kRows)));
    if (!layer.hasData)
        throw At(map, layer.place, QStringLiteral("%1 has no data").arg(Where(layer)));
    const QString prefix = Prefix(layer);
    if (layer.chunks)
        throw At(map, *layer.chunks, prefix + QStringLiteral("the layer's data is in chunks, as an infinite map's"));
    if (layer.dataFault)
        throw At(map, layer.dataFault->place, layer.dataFault->message);
    if (layer.gids.size() != static_cast<std::size_t>(kCellCount))
        throw At(map, layer.dataPlace,
                 prefix
                     + QStringLiteral("the layer has %1 cells, a level has %2").arg(layer.gids.size()).arg(kCellCount));

    TiledGidResolver resolver;
    for (const auto& tileset : map.tilesets)
        resolver.Add(tileset);
    for (int index = 0; index < kCellCount; ++index) {
        int code = 0;
        QString reason;
        if (!resolver.Resolve(layer.gids[static_cast<std::size_t>(index)], code, reason))
            throw At(
                map, CellPlace(layer, index),
                prefix
                    + QStringLiteral("row %1, column %2: %3").arg(index / kColumns).arg(index % kColumns).arg(reason));
        level.SetCell(index / kColumns, index % kColumns, code);
    }
}

} // namespace zunk
