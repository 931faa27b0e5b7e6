#include "formats/tiled/TiledLevelRules.h"

#include <algorithm>
#include <memory>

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

// Appends to the caller's list and caps the notes that need a text scan. Each scan starts at the
// top of the JSON text, so without the cap the cost would grow with layers times text length.
class Notes {
public:
    Notes(const TiledMap& map, QStringList& notes) : m_map(map), m_notes(notes) {}

    void Add(const TiledPlace& place, const QString& message)
    {
        // The short circuit leaves the count alone for places without a path, so only those with
        // one use up the 64; from the 65th on, such a note names the file but no line.
        const bool placed = !place.path || m_placed++ < kPlacedNotes;
        m_notes
            << (placed ? TiledLevelRules::At(m_map, place, message) : FormatError(m_map.shownName, message)).ToString();
    }

private:
    const TiledMap& m_map;
    QStringList& m_notes;
    int m_placed = 0;
};

// The faults of a map past its frame, gathered so that all of them are told at once: the first
// kListed, each at its place, then how many more there are.
class Faults {
public:
    static constexpr int kListed = 100;

    explicit Faults(const TiledMap& map) : m_map(map) {}

    void Add(const TiledPlace& place, const QString& message, bool cell = false)
    {
        m_cells += cell ? 1 : 0;
        if (m_listed == kListed) {
            ++m_unlisted;
            m_unlistedOthers += cell ? 0 : 1;
            return;
        }
        // Placed only when listed: in a JSON map each place is a scan of the text.
        FormatError error = TiledLevelRules::At(m_map, place, message);
        if (m_listed++ == 0)
            m_first = std::move(error);
        else
            m_first.Add(std::move(error));
    }

    void ThrowIfAny()
    {
        if (m_listed == 0)
            return;
        if (m_unlisted > 0)
            m_first.Add(FormatError(
                m_map.shownName,
                m_unlistedOthers == 0
                    ? QStringLiteral("%1 more bad cells, not listed (%2 in all)").arg(m_unlisted).arg(m_cells)
                    : QStringLiteral("%1 more faults, not listed").arg(m_unlisted)));
        throw m_first;
    }

private:
    const TiledMap& m_map;
    FormatError m_first; // the others follow it
    int m_listed = 0;
    int m_unlisted = 0;
    int m_unlistedOthers = 0; // of the unlisted, those that are no cell
    int m_cells = 0;
};

const TiledTileLayer& ChooseLayer(const TiledMap& map)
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
    return *chosen;
}

// Gives the most exact place known for a cell: its recorded one, else its element in a JSON array,
// else the start of the data. When `cellPlaces` is not empty it must cover every cell, as it is
// indexed unchecked.
TiledPlace CellPlace(const TiledTileLayer& layer, int index)
{
    if (!layer.cellPlaces.empty()) {
        const TiledCellPlace& cell = layer.cellPlaces[static_cast<std::size_t>(index)];
        return {cell.line, cell.column, std::nullopt};
    }
    // A copy, because the index is added to its path: cell 30 gets the data's path plus the step
    // 30.
    TiledPlace place = layer.dataPlace;
    if (layer.cellsInArray && place.path)
        place.path->push_back(index);
    return place;
}

// The cells shown in a message about a layer's tiles.
constexpr int kCellsNamed = 3;

// A tile layer beside the level: Tiled shows its tiles, import would drop them, so only an empty
// one is passed over (and said so). Hidden or not: a hidden layer is shown again with a click.
void CheckOtherLayer(const TiledTileLayer& other, const TiledTileLayer& level, Faults& faults, Notes& notes)
{
    const QString name = other.path.isEmpty() ? QStringLiteral("tile layer '%1'").arg(other.name) : Where(other);
    if (!other.dataFaults.empty() || other.chunks || !other.cellFaults.empty()) {
        const int width = other.width > 0 ? other.width : kColumns;
        const auto firstCell = [&] {
            const TiledCellFault& cell = other.cellFaults.front();
            return TiledFault{CellPlace(other, cell.index), QStringLiteral("%1row %2, column %3: %4")
                                                                .arg(Prefix(other))
                                                                .arg(cell.index / width)
                                                                .arg(cell.index % width)
                                                                .arg(cell.reason)};
        };
        const TiledFault fault = other.chunks ? TiledFault{*other.chunks, QStringLiteral("its data is in chunks")}
                                 : other.dataFaults.empty() ? firstCell()
                                                            : other.dataFaults.front();
        faults.Add(
            fault.place,
            (other.path.isEmpty() || other.chunks ? name + QStringLiteral(": ") : QString()) + fault.message
                + QStringLiteral("; a tile layer beside '%1' must be read to show it holds no tiles").arg(level.name));
        return;
    }
    const int width = other.width > 0 ? other.width : kColumns;
    int count = 0;
    int first = -1;
    QStringList cells;
    for (std::size_t i = 0; i < other.gids.size(); ++i)
        if ((other.gids[i] & ~TiledGidResolver::kFlipBits) != 0) {
            first = first < 0 ? static_cast<int>(i) : first;
            if (count++ < kCellsNamed)
                cells << QStringLiteral("row %1, column %2")
                             .arg(static_cast<int>(i) / width)
                             .arg(static_cast<int>(i) % width);
        }
    if (count == 0) {
        notes.Add(other.place,
                  QStringLiteral("%1 ignored: it holds no tiles; the level is layer '%2'").arg(name, level.name));
        return;
    }
    if (count > kCellsNamed)
        cells << QStringLiteral("...");
    // A designer looking at Tiled does not see a hidden layer's tiles, so say why they count.
    const bool hidden = std::any_of(other.drawing.begin(), other.drawing.end(), [](const TiledDrawing& drawing) {
        return !drawing.visible || drawing.opacity <= 0;
    });
    const QString seen = hidden ? QStringLiteral("which Tiled hides for now (its eye in the layers list shows them)")
                                : QStringLiteral("which Tiled shows");
    faults.Add(CellPlace(other, first),
               QStringLiteral("%1 holds %2 (%3), %4 and import would drop: only layer '%5' is the "
                              "level; put them on '%5' and delete this layer, or erase them")
                   .arg(name, count == 1 ? QStringLiteral("1 tile") : QStringLiteral("%1 tiles").arg(count),
                        cells.join(QStringLiteral("; ")), seen, level.name));
}

// The level layer as Tiled draws it, through every group around it: where its cells are, and seen.
void CheckDrawing(const TiledTileLayer& level, Faults& faults)
{
    double x = 0;
    double y = 0;
    const TiledDrawing* offset = nullptr;
    for (std::size_t i = 0; i < level.drawing.size(); ++i) {
        const TiledDrawing& drawing = level.drawing[i];
        const QString owner =
            i == 0 ? drawing.owner : QStringLiteral("%1, around layer '%2',").arg(drawing.owner, level.name);
        if (drawing.fault) {
            faults.Add(drawing.fault->place, drawing.fault->message);
            continue;
        }
        x += drawing.offsetX;
        y += drawing.offsetY;
        if (!offset && (drawing.offsetX != 0 || drawing.offsetY != 0))
            offset = &drawing;
        if (drawing.opacity <= 0)
            faults.Add(
                drawing.place,
                QStringLiteral("%1 has opacity 0: Tiled shows none of the level; set its opacity above 0").arg(owner));
        if (!drawing.visible)
            faults.Add(drawing.place,
                       QStringLiteral("%1 is hidden: Tiled shows none of the level; show it (its eye in the layers "
                                      "list)")
                           .arg(owner));
    }
    // Offsets that add up to none leave the level where its cells are.
    if (offset && (x != 0 || y != 0))
        faults.Add(offset->place,
                   QStringLiteral("%1 is offset by %2, %3 pixels: Tiled shows the level off its cells; "
                                  "set the offset to 0, 0")
                       .arg(offset == &level.drawing.front()
                                ? offset->owner
                                : QStringLiteral("%1, around layer '%2',").arg(offset->owner, level.name),
                            QString::number(x), QString::number(y)));
}

} // namespace

FormatError TiledLevelRules::At(const TiledMap& map, const TiledPlace& place, const QString& message)
{
    int line = place.line;
    int column = place.column;
    // A place without a path already carries its numbers. When the scan fails both are zeroed, so
    // that no unconfirmed position is shown.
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
    // Comes before the comparison so that a size that could not be read is reported as such, not
    // as a wrong number.
    if (map.sizeFault)
        throw At(map, map.sizeFault->place, map.sizeFault->message);
    // The width is blamed first: a 30 x 20 map points at its width, and the height's place is used
    // only when the width is right.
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
    LevelOrigin origin;
    if (map.levelCrc32) {
        origin.crc32 = LevelOrigin::ParseCrc32(map.levelCrc32->value);
        if (!origin.crc32)
            throw At(map, map.levelCrc32->place,
                     QStringLiteral("the map property level-crc32 '%1' is not a CRC32 (8 hexadecimal digits)")
                         .arg(map.levelCrc32->value.left(20)));
    }
    if (map.levelProperty) {
        bool ok = false;
        const int number = map.levelProperty->value.toInt(&ok);
        if (ok && number > 0) {
            origin.level = number;
            const FormatError where = At(map, map.levelProperty->place, {});
            origin.levelLine = where.Line();
            origin.levelColumn = where.Column();
        }
    }
    if (map.levelBase) {
        Level base;
        try {
            base = LevelOrigin::ParseBase(map.levelBase->value);
        } catch (const FormatError& failure) {
            throw At(map, map.levelBase->place, QStringLiteral("the map property level-base: ") + failure.Message());
        }
        if (!origin.crc32)
            throw At(map, map.levelBase->place,
                     QStringLiteral("the map property level-base needs the property level-crc32 it is checked "
                                    "against; export the level again, or remove the level-base"));
        if (const auto mismatch = LevelOrigin::BaseMismatch(base, *origin.crc32))
            throw At(map, map.levelBase->place, *mismatch);
        origin.base = base;
        // The level's layer, as Judge chose it, for the place of each cell.
        const auto layer = std::make_shared<const TiledTileLayer>(ChooseLayer(map));
        origin.cellPlace = [layer, json = map.jsonText](int cell) {
            const TiledPlace place = CellPlace(*layer, cell);
            int line = place.line;
            int column = place.column;
            if (place.path && !TiledJsonPlace::Find(json, *place.path, line, column))
                line = column = 0;
            return std::pair<int, int>(line, column);
        };
    }
    if (!origin.SaysAnything())
        return std::nullopt;
    return origin;
}

void TiledLevelRules::Judge(const TiledMap& map, Level& level, QStringList& notes)
{
    Notes said(map, notes);
    for (const auto& other : map.otherLayers)
        said.Add(other.place, QStringLiteral("%1%2 '%3' ignored: a level has only tiles")
                                  .arg(other.path.isEmpty() ? QString() : other.path + QStringLiteral(": "), other.kind,
                                       other.name));

    const TiledTileLayer& layer = ChooseLayer(map);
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
    if (!layer.dataFaults.empty()) {
        // A CSV's rows of the wrong length, each told (the first 100) where it is.
        Faults rows(map);
        for (const auto& fault : layer.dataFaults)
            rows.Add(fault.place, fault.message);
        rows.ThrowIfAny();
    }
    if (layer.gids.size() != static_cast<std::size_t>(kCellCount))
        throw At(map, layer.dataPlace,
                 prefix
                     + QStringLiteral("the layer has %1 cells, a level has %2").arg(layer.gids.size()).arg(kCellCount));

    // What Tiled shows and import would not take: every fault of it told at once.
    Faults faults(map);
    for (const auto& other : map.tileLayers)
        if (&other != &layer)
            CheckOtherLayer(other, layer, faults, said);
    CheckDrawing(layer, faults);
    TiledGidResolver resolver;
    for (const auto& tileset : map.tilesets)
        resolver.Add(tileset);
    auto noNumber = layer.cellFaults.begin(); // told in their turn, among the cells resolved
    for (int index = 0; index < kCellCount; ++index) {
        const bool isNumber = noNumber == layer.cellFaults.end() || noNumber->index != index;
        QString reason = isNumber ? QString() : (noNumber++)->reason;
        if (isNumber)
            try {
                level.SetCell(index / kColumns, index % kColumns,
                              resolver.Resolve(layer.gids[static_cast<std::size_t>(index)]));
            } catch (const FormatError& failure) {
                reason = failure.Message();
            }
        // Every cell's fault is told, not only the first.
        if (!reason.isEmpty())
            faults.Add(
                CellPlace(layer, index),
                prefix
                    + QStringLiteral("row %1, column %2: %3").arg(index / kColumns).arg(index % kColumns).arg(reason),
                true);
    }
    faults.ThrowIfAny();
}

} // namespace zunk
