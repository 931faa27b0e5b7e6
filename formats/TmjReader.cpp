/*
 * Parses the whole JSON map into a tree, checks its type and size, then gathers the tilesets into
 * a resolver and the tile layers into a list. Only then is one layer chosen, its data decoded to
 * gids by encoding, and the gids mapped into the level, which is not touched before that last
 * step. Each value is tracked both as readable text and as a list of steps, because the parsed
 * tree has no line numbers: the steps are used to search the source text again when a message
 * needs a place. Problems are thrown as FormatError, while ignored layers become notes.
 */
#include "formats/TmjReader.h"

#include <cmath>
#include <vector>

#include <QJsonArray>
#include <QJsonObject>

#include "formats/TiledCellMapper.h"
#include "formats/TiledGidResolver.h"
#include "formats/TiledJsonDocument.h"
#include "formats/TiledJsonPlace.h"
#include "formats/TiledLayerData.h"
#include "formats/TiledTilesetFiles.h"
#include "formats/TsjReader.h"

namespace zunk {

namespace {

using Path = TiledJsonPlace::Path;

// A tile layer found in the tree, kept unjudged until one is chosen, so that a wrong size or bad
// data in an ignored layer does not stop the import.
struct TileLayer {
    QString path; // "layers[2]" or "layers[1].layers[0]"
    Path steps;   // the same, to find it in the text
    QJsonObject object;
};

// Notes that get a line and column: each is a scan of the text, and a map may ignore thousands of layers.
constexpr int kPlacedNotes = 64;

// Takes the path by value and extends the copy, so the caller's path can be used again for sibling
// values.
Path Joined(Path path, const TiledJsonPlace::Step& step)
{
    path.push_back(step);
    return path;
}

// The state of reading one map. It holds references to the source and the notes, so both must
// outlive it.
class Parser {
public:
    // The import's shared tilesets are used when it has them, otherwise the parser's own.
    Parser(const ImportSource& source, QStringList& notes)
        : m_source(source), m_notes(notes), m_tilesets(source.otherFiles ? *source.otherFiles : m_ownTilesets)
    {}

    // The tilesets must all be in the resolver before the cells are mapped at the end, since a gid
    // means nothing without them.
    void Read(Level& level)
    {
        const QJsonObject map = TiledJsonDocument::Parse(m_source.bytes, m_source.shownName);
        const QJsonValue type = map.value(QStringLiteral("type"));
        // A map without a type is accepted; a type that is not a string converts to an empty one
        // and is refused.
        if (!type.isUndefined() && type.toString() != QLatin1String("map"))
            throw Error({QStringLiteral("type")},
                        QStringLiteral("not a Tiled map: its type is '%1'").arg(type.toString().left(20)));
        if (map.value(QStringLiteral("infinite")).toBool())
            throw Error({QStringLiteral("infinite")},
                        QStringLiteral("the map is infinite; a level is a finite map of 28 x 24 tiles"));
        // The empty path stands for the root object, where a missing size is reported.
        const int width = Size(map, {}, QStringLiteral("width"), QStringLiteral("the map's"));
        const int height = Size(map, {}, QStringLiteral("height"), QStringLiteral("the map's"));
        // The place is that of the first wrong member: a 30 x 20 map points at its width, a 28 x
        // 20 map at its height.
        if (width != kColumns || height != kRows)
            throw Error({width != kColumns ? QStringLiteral("width") : QStringLiteral("height")},
                        QStringLiteral("the map is %1 x %2 tiles; a level is 28 x 24").arg(width).arg(height));

        // A missing or mistyped member converts to an empty array, so the loop simply does not
        // run. The same holds for the layers below, where ChooseLayer then reports that there is
        // no tile layer.
        const QJsonArray tilesets = map.value(QStringLiteral("tilesets")).toArray();
        for (qsizetype i = 0; i < tilesets.size(); ++i)
            ReadTileset(tilesets[i].toObject(), QStringLiteral("tilesets[%1]").arg(i),
                        {QStringLiteral("tilesets"), static_cast<int>(i)});
        ReadLayers(map.value(QStringLiteral("layers")).toArray(), QStringLiteral("layers"), {QStringLiteral("layers")});

        // A reference into m_layers, which does not grow after this point.
        const TileLayer& layer = ChooseLayer();
        const QString where = Where(layer);
        const Path& steps = layer.steps;
        const Path dataSteps = Joined(steps, QStringLiteral("data"));
        const QJsonObject& object = layer.object;
        // Unlike the map, a layer may leave out its size and then counts as 28 x 24.
        const int layerWidth =
            Size(object, steps, QStringLiteral("width"), where + QStringLiteral(": the layer's"), kColumns);
        const int layerHeight =
            Size(object, steps, QStringLiteral("height"), where + QStringLiteral(": the layer's"), kRows);
        if (layerWidth != kColumns || layerHeight != kRows)
            throw Error(
                steps,
                QStringLiteral("%1 is %2 x %3 tiles; a level is 28 x 24").arg(where).arg(layerWidth).arg(layerHeight));
        // Tested before the data, so that a chunked layer gets this message and not one about a
        // missing data array.
        if (object.contains(QStringLiteral("chunks")))
            throw Error(Joined(steps, QStringLiteral("chunks")),
                        QStringLiteral("%1: the layer's data is in chunks, as an infinite map's").arg(where));

        std::vector<std::uint32_t> gids;
        const QJsonValue data = object.value(QStringLiteral("data"));
        // A layer without an encoding is taken as a plain array of numbers, the same as "csv".
        const QString encoding = object.value(QStringLiteral("encoding")).toString(QStringLiteral("csv"));
        if (encoding == QLatin1String("csv")) {
            if (!data.isArray())
                throw Error(steps, QStringLiteral("%1: the layer has no data array").arg(where));
            ReadGidArray(data.toArray(), where, dataSteps, gids);
        } else if (encoding == QLatin1String("base64")) {
            const QString compression = object.value(QStringLiteral("compression")).toString();
            const auto kind = TiledEncodingFromCompression(compression);
            QString reason;
            if (!kind)
                throw Error(Joined(steps, QStringLiteral("compression")),
                            QStringLiteral("%1: unknown compression '%2'").arg(where, compression.left(20)));
            if (!data.isString())
                throw Error(dataSteps, QStringLiteral("%1: base64 data must be a string").arg(where));
            if (!TiledLayerData::DecodeBase64(data.toString(), *kind, gids, reason))
                throw Error(dataSteps, QStringLiteral("%1: %2").arg(where, reason));
        } else {
            throw Error(Joined(steps, QStringLiteral("encoding")),
                        QStringLiteral("%1: unknown layer encoding '%2'").arg(where, encoding.left(20)));
        }
        // An array's cells each have a place; base64 data has one for all.
        const bool array = data.isArray();
        // The callback runs only for a cell that fails, so the costly search for its place is made
        // at most once. For an array, cell 30 leads to the step data[30]; the branches above have
        // ensured that the data is an array or a string to match its encoding.
        TiledCellMapper::Map(
            gids, m_resolver,
            [&](int index, const QString& message) {
                return Error(array ? Joined(dataSteps, index) : dataSteps,
                             QStringLiteral("%1: %2").arg(where, message));
            },
            level);
    }

private:
    // An error at the value `steps` lead to, with its line and column when the text shows it.
    FormatError Error(const Path& steps, const QString& message) const
    {
        // Find scans the source text again. When it fails, both numbers are reset so that a
        // half-found place is not reported; the message still carries whatever path its caller put
        // in it.
        int line = 0;
        int column = 0;
        if (!TiledJsonPlace::Find(m_source.bytes, steps, line, column))
            line = column = 0;
        return FormatError(m_source.shownName, message, line, column);
    }
    FormatError Error(const QString& message) const { return FormatError(m_source.shownName, message); }

    // The count is shared by all notes of the map: the first 64 are searched for in the text, and
    // from the 65th on a note has just its message, which names the layer by path.
    FormatError Note(const Path& steps, const QString& message)
    {
        return m_placedNotes++ < kPlacedNotes ? Error(steps, message) : Error(message);
    }

    // A size member of the object at `steps` ("the map's" width): a whole number, or `absent`
    // when there is none (0: it must be there).
    int Size(const QJsonObject& object, const Path& steps, const QString& name, const QString& whose,
             int absent = 0) const
    {
        const QJsonValue value = object.value(name);
        if (value.isUndefined() && absent > 0)
            return absent;
        if (value.isUndefined())
            throw Error(steps, QStringLiteral("%1 %2 is missing").arg(whose, name));
        // Numbers in the JSON tree are doubles: 28 and 28.0 both pass, 28.5 does not. The bound of
        // 1e9 keeps the cast to int within range. Negative values get through here and are refused
        // by the callers, which compare with the exact size.
        const double number = value.toDouble(-1);
        if (!value.isDouble() || std::abs(number) > 1e9 || std::floor(number) != number)
            throw Error(Joined(steps, name), QStringLiteral("%1 %2 is not a whole number").arg(whose, name));
        return static_cast<int>(number);
    }

    static QString Where(const TileLayer& layer)
    {
        return QStringLiteral("%1 '%2'").arg(layer.path, layer.object.value(QStringLiteral("name")).toString());
    }

    // Adds one tileset, embedded or external, to the resolver under the firstgid the map gives it.
    void ReadTileset(const QJsonObject& object, const QString& where, const Path& steps)
    {
        // A missing or non-numeric firstgid becomes -1 and fails the test below, which is made on
        // the double so that the later cast gets a whole number in range.
        const double firstGid = object.value(QStringLiteral("firstgid")).toDouble(-1);
        if (firstGid < 1 || firstGid >= double(TiledGidResolver::kFlipBits) || std::floor(firstGid) != firstGid)
            throw Error(steps, QStringLiteral("%1: the tileset has no valid firstgid").arg(where));
        // Tested before loading, so a tileset beyond the limit costs no file access.
        if (m_resolver.Count() >= TiledGidResolver::kMaxTilesets)
            throw Error(steps, QStringLiteral("%1: the map names more than %2 tilesets")
                                   .arg(where)
                                   .arg(TiledGidResolver::kMaxTilesets));
        // Without a source the tileset is embedded, and the same object is read as the tileset
        // itself.
        const QJsonValue source = object.value(QStringLiteral("source"));
        if (!source.isUndefined() && !source.isString())
            throw Error(Joined(steps, QStringLiteral("source")),
                        QStringLiteral("%1: the source is not a string").arg(where));
        TiledTilesetInfo info;
        try {
            info = source.isString() ? m_tilesets.Load(m_source, source.toString()) : TsjReader::ReadObject(object);
        } catch (const FormatError& failure) {
            // The place is found only now: each is a scan of the map's text.
            throw TiledTilesetFiles::NamedAt(failure, Error(Joined(steps, QStringLiteral("source")), {}));
        }
        // Set after loading, because the number belongs to this map's reference and not to the
        // tileset.
        info.firstGid = static_cast<std::uint32_t>(firstGid);
        m_resolver.Add(info);
    }

    // Walks the layers depth first in file order and calls itself for groups, so tile layers at
    // every depth land in one flat list. Both forms of the path grow together. An entry of some
    // other type, or one that is not an object, is passed over without a note.
    void ReadLayers(const QJsonArray& layers, const QString& path, const Path& steps)
    {
        for (qsizetype i = 0; i < layers.size(); ++i) {
            const QJsonObject layer = layers[i].toObject();
            const QString here = QStringLiteral("%1[%2]").arg(path).arg(i);
            const Path hereSteps = Joined(steps, static_cast<int>(i));
            const QString type = layer.value(QStringLiteral("type")).toString();
            const QString name = layer.value(QStringLiteral("name")).toString();
            if (type == QLatin1String("tilelayer"))
                m_layers.push_back({here, hereSteps, layer});
            else if (type == QLatin1String("group"))
                ReadLayers(layer.value(QStringLiteral("layers")).toArray(), here + QStringLiteral(".layers"),
                           Joined(hereSteps, QStringLiteral("layers")));
            else if (type == QLatin1String("objectgroup") || type == QLatin1String("imagelayer"))
                m_notes << Note(hereSteps,
                                QStringLiteral("%1: %2 '%3' ignored: a level has only tiles")
                                    .arg(here,
                                         type == QLatin1String("objectgroup") ? QStringLiteral("object layer")
                                                                              : QStringLiteral("image layer"),
                                         name))
                               .ToString();
        }
    }

    void ReadGidArray(const QJsonArray& data, const QString& where, const Path& steps,
                      std::vector<std::uint32_t>& gids) const
    {
        // The exact count is required up front, because the mapper indexes 672 gids without
        // looking at the size.
        if (data.size() != kCellCount)
            throw Error(steps, QStringLiteral("%1: the layer has %2 cells, a level has %3")
                                   .arg(where)
                                   .arg(data.size())
                                   .arg(kCellCount));
        gids.reserve(static_cast<std::size_t>(kCellCount));
        for (qsizetype i = 0; i < data.size(); ++i) {
            // A double holds every 32-bit whole number exactly, so testing against 4294967295, the
            // largest of them, loses nothing. An entry that is not a number is caught by isDouble.
            const double value = data[i].toDouble(-1);
            if (!data[i].isDouble() || value < 0 || value > 4294967295.0 || std::floor(value) != value)
                throw Error(Joined(steps, static_cast<int>(i)),
                            QStringLiteral("%1: row %2, column %3: not a tile number")
                                .arg(where)
                                .arg(i / kColumns)
                                .arg(i % kColumns));
            gids.push_back(static_cast<std::uint32_t>(value));
        }
    }

    // A lone tile layer is taken whatever its name; among several, exactly one must be named
    // "level", in that exact case. The notes on ignored layers are written only once the choice
    // has succeeded.
    const TileLayer& ChooseLayer()
    {
        if (m_layers.empty())
            throw Error({QStringLiteral("layers")}, QStringLiteral("the map has no tile layer"));
        if (m_layers.size() == 1)
            return m_layers.front();
        const TileLayer* chosen = nullptr;
        int named = 0;
        for (const auto& layer : m_layers)
            if (layer.object.value(QStringLiteral("name")).toString() == QLatin1String("level")) {
                // Keeps the first match and goes on counting, since the error for duplicates
                // states how many there are.
                chosen = chosen ? chosen : &layer;
                ++named;
            }
        if (named == 0)
            throw Error({QStringLiteral("layers")},
                        QStringLiteral("the map has %1 tile layers and none is named 'level'").arg(m_layers.size()));
        if (named > 1)
            throw Error({QStringLiteral("layers")},
                        QStringLiteral("the map has %1 tile layers named 'level'; it must be one").arg(named));
        // Compared by address, as names need not be unique among the ignored layers.
        for (const auto& layer : m_layers)
            if (&layer != chosen)
                m_notes << Note(layer.steps,
                                QStringLiteral("%1: tile layer ignored: the level is layer 'level'").arg(Where(layer)))
                               .ToString();
        return *chosen;
    }

    const ImportSource& m_source;
    QStringList& m_notes;
    // Filled by ReadTileset, then read by the cell mapper.
    TiledGidResolver m_resolver;
    TiledTilesetFiles m_ownTilesets; // when the import shares none
    // Refers to the import's tilesets or to m_ownTilesets; the constructor decides once.
    TiledTilesetFiles& m_tilesets;
    std::vector<TileLayer> m_layers;
    int m_placedNotes = 0;
};

} // namespace

// A FormatError passes through to the caller. If it comes from a cell, the cells before it are
// already in the level, and notes made so far stay in the list.
void TmjReader::Read(const ImportSource& source, Level& level, QStringList& notes)
{
    Parser parser(source, notes);
    parser.Read(level);
}

} // namespace zunk
