/*
 * Turns the JSON text of a Tiled map into a TiledMap. The frame is read and checked first, then
 * the properties, the tilesets and, group by group, the layers. Trouble is handled in two ways: a
 * wrong map type or a bad tileset throws at once, while faults in sizes, drawing members and layer
 * data are stored in the result for later rules to judge. Stored faults carry the path of steps to
 * their value, and a line and column are searched for only when an error is really made.
 */
#include "formats/tiled/TmjReader.h"

#include <cmath>
#include <vector>

#include <QJsonArray>
#include <QJsonObject>

#include "formats/DiskSideFiles.h"
#include "formats/tiled/TiledGidResolver.h"
#include "formats/tiled/TiledJsonDocument.h"
#include "formats/tiled/TiledJsonPlace.h"
#include "formats/tiled/TiledLayerData.h"
#include "formats/tiled/TiledLevelRules.h"
#include "formats/tiled/TiledTilesetFiles.h"
#include "formats/tiled/TsjReader.h"

namespace zunk {

namespace {

using Path = TiledJsonPlace::Path;

// Takes the path by value, so the caller's stays as it is and can be extended again for the next
// member.
Path Joined(Path path, const TiledJsonPlace::Step& step)
{
    path.push_back(step);
    return path;
}

// A place known by its path alone, line and column still 0. Making one costs no scan of the text,
// so places can be recorded for values that turn out to be fine.
TiledPlace At(Path path)
{
    return {0, 0, std::move(path)};
}

// Reads one map. It refers to the source, which must outlive it, and Read moves the result out, so
// it is good for one call.
class Parser {
public:
    // Side files shared by the import are used when there are any, else the parser's own. The
    // initialisers run in the order the members are declared, so m_ownFiles must stay declared
    // ahead of m_files and m_tilesets: Kept may be called on it.
    explicit Parser(const ImportSource& source)
        : m_source(source), m_files(source.sideFiles ? *source.sideFiles : m_ownFiles),
          m_tilesets(m_files.Kept<TiledTilesetFiles>())
    {}

    TiledMap Read()
    {
        const QJsonObject map = TiledJsonDocument::Parse(m_source.bytes, m_source.shownName);
        const QJsonValue type = map.value(QStringLiteral("type"));
        // A missing type is accepted. One that is no string reads as empty text and is refused
        // like a wrong name; at most 20 characters of it reach the message.
        if (!type.isUndefined() && type.toString() != QLatin1String("map"))
            throw Error({QStringLiteral("type")},
                        QStringLiteral("not a Tiled map: its type is '%1'").arg(type.toString().left(20)));
        m_map.shownName = m_source.shownName;
        // Kept with the map because the recorded paths lead into this text.
        m_map.jsonText = m_source.bytes;
        m_map.infinite = map.value(QStringLiteral("infinite")).toBool();
        m_map.infinitePlace = At({QStringLiteral("infinite")});
        m_map.widthPlace = At({QStringLiteral("width")});
        m_map.heightPlace = At({QStringLiteral("height")});
        m_map.layersPlace = At({QStringLiteral("layers")});
        // Width and height share one fault: if the width is bad, the height is not looked at and
        // comes back as 0.
        m_map.width = Size(map, {}, QStringLiteral("width"), QStringLiteral("the map's"), 0, m_map.sizeFault);
        m_map.height = Size(map, {}, QStringLiteral("height"), QStringLiteral("the map's"), 0, m_map.sizeFault);
        // Runs as soon as the size and the infinite flag are known, so a map it refuses costs no
        // reading of tilesets or layers.
        TiledLevelRules::CheckFrame(m_map);

        ReadMapProperties(map.value(QStringLiteral("properties")).toArray());
        // An absent or mistyped array reads as empty. An entry that is no object becomes an empty
        // one and is refused for its missing firstgid.
        const QJsonArray tilesets = map.value(QStringLiteral("tilesets")).toArray();
        for (qsizetype i = 0; i < tilesets.size(); ++i)
            ReadTileset(tilesets[i].toObject(), QStringLiteral("tilesets[%1]").arg(i),
                        {QStringLiteral("tilesets"), static_cast<int>(i)});
        ReadLayers(map.value(QStringLiteral("layers")).toArray(), QStringLiteral("layers"), {QStringLiteral("layers")});
        return std::move(m_map);
    }

private:
    // An error at the value `steps` lead to, with its line and column when the text shows it.
    FormatError Error(const Path& steps, const QString& message) const
    {
        int line = 0;
        int column = 0;
        // Both go back to 0 when the value is not found, so the error carries no place rather than
        // half of one.
        if (!TiledJsonPlace::Find(m_source.bytes, steps, line, column))
            line = column = 0;
        return FormatError(m_source.shownName, message, line, column);
    }

    // A size member of the object at `steps` ("the map's" width): a whole number, or `absent`
    // when there is none (0: it must be there). What is wrong goes to `fault`, unless something
    // already is.
    static int Size(const QJsonObject& object, const Path& steps, const QString& name, const QString& whose, int absent,
                    std::optional<TiledFault>& fault)
    {
        // The first fault stays; later members that share it return 0 unread.
        if (fault)
            return 0;
        const QJsonValue value = object.value(name);
        if (value.isUndefined() && absent > 0)
            return absent;
        if (value.isUndefined()) {
            // A missing member has no place of its own, so the fault points at the object; a wrong
            // value is pointed at directly.
            fault = TiledFault{At(steps), QStringLiteral("%1 %2 is missing").arg(whose, name)};
            return 0;
        }
        // The bound of 1e9 keeps the cast within int. 40 passes, 40.5 and 2e9 become faults, and a
        // negative whole number is returned as it is.
        const double number = value.toDouble(-1);
        if (!value.isDouble() || std::abs(number) > 1e9 || std::floor(number) != number) {
            fault = TiledFault{At(Joined(steps, name)), QStringLiteral("%1 %2 is not a whole number").arg(whose, name)};
            return 0;
        }
        return static_cast<int>(number);
    }

    // Picks out the three properties the rules use and ignores the others. Of several with the
    // same name the first counts.
    void ReadMapProperties(const QJsonArray& properties)
    {
        for (qsizetype i = 0; i < properties.size(); ++i) {
            const QJsonObject property = properties[i].toObject();
            const QString name = property.value(QStringLiteral("name")).toString();
            // May be a number or a string. Written with 17 significant digits, a 32-bit number
            // such as 4294967295 comes out in full and not with an exponent.
            const QJsonValue value = property.value(QStringLiteral("value"));
            // An int property is a JSON number; its text is what the rules read.
            const QString text = value.isDouble() ? QString::number(value.toDouble(), 'g', 17) : value.toString();
            TiledMap::Property found{text,
                                     At({QStringLiteral("properties"), static_cast<int>(i), QStringLiteral("value")})};
            if (name == QLatin1String("level") && !m_map.levelProperty)
                m_map.levelProperty = found;
            else if (name == QLatin1String("level-crc32") && !m_map.levelCrc32)
                m_map.levelCrc32 = found;
            else if (name == QLatin1String("level-base") && !m_map.levelBase)
                m_map.levelBase = found;
        }
    }

    void ReadTileset(const QJsonObject& object, const QString& where, const Path& steps)
    {
        // A missing firstgid reads as -1 and fails the range test. The number has to be whole, at
        // least 1 and below kFlipBits, where the flags for flipped tiles begin in a gid.
        const double firstGid = object.value(QStringLiteral("firstgid")).toDouble(-1);
        if (firstGid < 1 || firstGid >= double(TiledGidResolver::kFlipBits) || std::floor(firstGid) != firstGid)
            throw Error(steps, QStringLiteral("%1: the tileset has no valid firstgid").arg(where));
        // Tested before loading, so one tileset too many is refused without its file being opened.
        if (m_map.tilesets.size() >= std::size_t(TiledGidResolver::kMaxTilesets))
            throw Error(steps, QStringLiteral("%1: the map names more than %2 tilesets")
                                   .arg(where, QString::number(TiledGidResolver::kMaxTilesets)));
        // A string names a tileset file, no member at all means the tileset is embedded in this
        // object, and anything else is refused.
        const QJsonValue source = object.value(QStringLiteral("source"));
        if (!source.isUndefined() && !source.isString())
            throw Error(Joined(steps, QStringLiteral("source")),
                        QStringLiteral("%1: the source is not a string").arg(where));
        TiledTilesetInfo info;
        try {
            info = source.isString() ? m_tilesets.Load(m_files, m_source, source.toString())
                                     : TsjReader::ReadObject(object);
        } catch (const FormatError& failure) {
            // The place is found only now: each is a scan of the map's text.
            throw TiledTilesetFiles::NamedAt(failure, Error(Joined(steps, QStringLiteral("source")), {}));
        }
        // Set after loading, because the loaded info replaces the whole struct. The gid range
        // belongs to this map, not to the tileset.
        info.firstGid = static_cast<std::uint32_t>(firstGid);
        m_map.tilesets.push_back(info);
    }

    // Calls itself for groups. The readable path for messages, such as "layers[2].layers[0]",
    // grows side by side with the steps that find the same value in the text.
    void ReadLayers(const QJsonArray& layers, const QString& path, const Path& steps)
    {
        for (qsizetype i = 0; i < layers.size(); ++i) {
            const QJsonObject layer = layers[i].toObject();
            const QString here = QStringLiteral("%1[%2]").arg(path, QString::number(i));
            const Path hereSteps = Joined(steps, static_cast<int>(i));
            // A layer whose type is missing or is none of the four names below is passed over.
            const QString type = layer.value(QStringLiteral("type")).toString();
            const QString name = layer.value(QStringLiteral("name")).toString();
            if (type == QLatin1String("tilelayer"))
                ReadTileLayer(layer, here, hereSteps);
            else if (type == QLatin1String("group")) {
                // The group is on the stack exactly while its children are read, so each tile
                // layer inside can copy the groups around it.
                m_groups.push_back(Drawing(layer, QStringLiteral("group %1 '%2'").arg(here, name), hereSteps));
                ReadLayers(layer.value(QStringLiteral("layers")).toArray(), here + QStringLiteral(".layers"),
                           Joined(hereSteps, QStringLiteral("layers")));
                m_groups.pop_back();
            } else if (type == QLatin1String("objectgroup") || type == QLatin1String("imagelayer"))
                m_map.otherLayers.push_back({type == QLatin1String("objectgroup") ? QStringLiteral("object layer")
                                                                                  : QStringLiteral("image layer"),
                                             name, here, At(hereSteps)});
        }
    }

    // How a layer or group says it is drawn; a member left out is its default.
    static TiledDrawing Drawing(const QJsonObject& object, const QString& owner, const Path& steps)
    {
        TiledDrawing drawing;
        drawing.owner = owner;
        drawing.place = At(steps);
        // An absent member leaves the default in place. After the first fault the remaining
        // numbers are not read, so the drawing keeps the earliest one.
        const auto number = [&](const QString& name, double& value) {
            const QJsonValue member = object.value(name);
            if (member.isUndefined() || drawing.fault)
                return;
            if (member.isDouble())
                value = member.toDouble();
            else
                drawing.fault =
                    TiledFault{At(Joined(steps, name)), QStringLiteral("%1: its %2 is not a number").arg(owner, name)};
        };
        number(QStringLiteral("offsetx"), drawing.offsetX);
        number(QStringLiteral("offsety"), drawing.offsetY);
        number(QStringLiteral("opacity"), drawing.opacity);
        // Anything but a boolean counts as visible and raises no fault, unlike the numbers above.
        drawing.visible = object.value(QStringLiteral("visible")).toBool(true);
        return drawing;
    }

    // Every tile layer is read whole, its faults kept unplaced: only those the rules tell are looked up.
    void ReadTileLayer(const QJsonObject& object, const QString& path, const Path& steps)
    {
        TiledTileLayer layer;
        layer.name = object.value(QStringLiteral("name")).toString();
        layer.path = path;
        layer.place = At(steps);
        const QString where = QStringLiteral("%1 '%2'").arg(path, layer.name);
        layer.drawing.push_back(Drawing(object, where, steps));
        // The stack holds the outermost group first and is copied in reverse: a layer in group B
        // inside group A gets its own drawing, then B's, then A's.
        layer.drawing.insert(layer.drawing.end(), m_groups.rbegin(), m_groups.rend());
        const QString whose = where + QStringLiteral(": the layer's");
        // A layer may leave its size out and then counts as a level's, whereas the map's own size
        // must be given.
        layer.width = Size(object, steps, QStringLiteral("width"), whose, kColumns, layer.sizeFault);
        layer.height = Size(object, steps, QStringLiteral("height"), whose, kRows, layer.sizeFault);
        // Set for each tile layer. A missing data array shows up as a data fault instead.
        layer.hasData = true;
        const Path dataSteps = Joined(steps, QStringLiteral("data"));
        layer.dataPlace = At(dataSteps);
        // Chunks are not decoded; only their place is kept, and the layer's gids stay empty.
        if (object.contains(QStringLiteral("chunks"))) {
            layer.chunks = At(Joined(steps, QStringLiteral("chunks")));
        } else {
            ReadData(object, where, steps, layer);
        }
        m_map.tileLayers.push_back(std::move(layer));
    }

    // Fills the gids from an array or from base64 text. Problems are added to the layer's faults
    // and not thrown, so one bad layer does not stop the others from being read.
    static void ReadData(const QJsonObject& object, const QString& where, const Path& steps, TiledTileLayer& layer)
    {
        const QJsonValue data = object.value(QStringLiteral("data"));
        // Without an encoding member the data is a plain JSON array, which goes by the name "csv"
        // here.
        const QString encoding = object.value(QStringLiteral("encoding")).toString(QStringLiteral("csv"));
        const auto fail = [&](Path at, const QString& message) {
            layer.dataFaults.push_back({At(std::move(at)), QStringLiteral("%1: %2").arg(where, message)});
        };
        if (encoding == QLatin1String("csv")) {
            if (!data.isArray())
                return fail(steps, QStringLiteral("the layer has no data array"));
            // Only this form gives each cell a JSON value of its own, which a place in the text
            // can point to.
            layer.cellsInArray = true;
            ReadGidArray(data.toArray(), layer);
        } else if (encoding == QLatin1String("base64")) {
            const QString compression = object.value(QStringLiteral("compression")).toString();
            const auto kind = TiledEncodingFromCompression(compression);
            if (!kind)
                return fail(Joined(steps, QStringLiteral("compression")),
                            QStringLiteral("unknown compression '%1'").arg(compression.left(20)));
            if (!data.isString())
                return fail(*layer.dataPlace.path, QStringLiteral("base64 data must be a string"));
            try {
                // If decoding throws, the assignment does not happen: the gids stay empty and the
                // message becomes a fault at the data.
                layer.gids = TiledLayerData::DecodeBase64(data.toString(), *kind);
            } catch (const FormatError& failure) {
                return fail(*layer.dataPlace.path, failure.Message());
            }
        } else {
            fail(Joined(steps, QStringLiteral("encoding")),
                 QStringLiteral("unknown layer encoding '%1'").arg(encoding.left(20)));
        }
    }

    // The gids as stored; a value that is no tile number is a bad cell only in an array of the
    // level's size, since one of another size is refused for its size first.
    static void ReadGidArray(const QJsonArray& data, TiledTileLayer& layer)
    {
        const bool levelSized = data.size() == kCellCount;
        layer.gids.reserve(static_cast<std::size_t>(data.size()));
        for (qsizetype i = 0; i < data.size(); ++i) {
            const double value = data[i].toDouble(-1);
            // The whole unsigned 32-bit range is valid, since flip flags sit in the top bits:
            // 2147483649 is tile 1 flipped horizontally. The range test also keeps the cast below
            // from overflowing.
            const bool gid = data[i].isDouble() && value >= 0 && value <= 4294967295.0 && std::floor(value) == value;
            if (!gid && levelSized)
                layer.cellFaults.push_back({static_cast<int>(i), QStringLiteral("not a tile number")});
            // A bad value becomes 0 and is not dropped, so positions still match the array and the
            // indexes in the cell faults: 5, "x", 7 gives 5, 0, 7.
            layer.gids.push_back(gid ? static_cast<std::uint32_t>(value) : 0);
        }
    }

    const ImportSource& m_source;
    DiskSideFiles m_ownFiles; // when the import shares none
    SideFiles& m_files;
    TiledTilesetFiles& m_tilesets;
    TiledMap m_map;
    std::vector<TiledDrawing> m_groups; // around the layers being read, the outermost first
};

} // namespace

// Each call gets its own parser, so apart from side files the source shares, nothing carries over
// from one import to the next.
TiledMap TmjReader::Read(const ImportSource& source)
{
    return Parser(source).Read();
}

} // namespace zunk
