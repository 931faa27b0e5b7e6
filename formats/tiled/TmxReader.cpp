/*
 * Walks the XML of a map once, from front to back, and gathers it into a TiledMap. Read checks the
 * root and its frame, then ReadChildren hands the child elements to the methods for them, which
 * fill the one m_map. They share a single stream reader, so a method has to take the attributes
 * and place of its tag before moving on, and leave the reader at the end of its element. Faults go
 * two ways: what stops the reading is thrown at once, while faults in a layer's data are stored in
 * the layer with their places.
 */
#include "formats/tiled/TmxReader.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include <QXmlStreamReader>

#include "formats/DiskSideFiles.h"
#include "formats/tiled/TiledCsvData.h"
#include "formats/tiled/TiledGidResolver.h"
#include "formats/tiled/TiledLayerData.h"
#include "formats/tiled/TiledLevelRules.h"
#include "formats/tiled/TiledTilesetFiles.h"
#include "formats/tiled/TiledXmlText.h"
#include "formats/tiled/TsxReader.h"

namespace zunk {

namespace {

// A place while reading: two numbers, as every start tag gets one.
struct Place {
    int line = 0;
    int column = 0;

    operator TiledPlace() const { return {line, column, std::nullopt}; }
};

// ReadChildren calls itself for a group, so this bounds the stack a map can take: 100 nested
// groups still pass, the 101st throws.
constexpr int kMaxGroupDepth = 100;

class Parser {
public:
    // Members are initialised in the order they are declared, and this list leans on it: m_files
    // may refer to m_ownFiles, and m_tilesets is fetched from m_files.
    explicit Parser(const ImportSource& source)
        : m_source(source), m_text(TiledXmlText::Decode(source.bytes, source.shownName)),
          m_files(source.sideFiles ? *source.sideFiles : m_ownFiles), m_tilesets(m_files.Kept<TiledTilesetFiles>())
    {
        // TagStart uses the reader's offsets as indexes into m_text, so the reader must get this
        // very text and not the source's bytes.
        m_xml.addData(m_text);
    }

    TiledMap Read()
    {
        // False means the end or an error in the XML, so the error is looked for first; otherwise
        // broken XML could be told as a missing map.
        if (!NextStartElement()) {
            ThrowIfMalformed();
            throw FormatError(m_source.shownName, QStringLiteral("not a Tiled map: the file has no <map> element"));
        }
        const Place mapPlace = m_tagStart;
        if (m_xml.name() != QLatin1String("map"))
            throw At(mapPlace,
                     QStringLiteral("not a Tiled map: the root element is <%1>, not <map>").arg(m_xml.name()));
        const auto attributes = m_xml.attributes();
        m_map.shownName = m_source.shownName;
        m_map.infinite = attributes.value(QStringLiteral("infinite")) == QLatin1String("1");
        m_map.infinitePlace = m_map.widthPlace = m_map.heightPlace = m_map.layersPlace = mapPlace;
        m_map.width =
            Size(attributes, QStringLiteral("width"), mapPlace, QStringLiteral("the map's"), 0, m_map.sizeFault);
        m_map.height =
            Size(attributes, QStringLiteral("height"), mapPlace, QStringLiteral("the map's"), 0, m_map.sizeFault);
        TiledLevelRules::CheckFrame(m_map);

        ReadChildren();
        // ReadChildren also returns when the reader hits an error, with the map half read.
        ThrowIfMalformed();
        // Nothing may follow the map but comments and blanks; Qt reports anything else.
        while (!m_xml.atEnd())
            m_xml.readNext();
        ThrowIfMalformed();
        return std::move(m_map);
    }

private:
    // Where the reader stands, just behind what it last read. Qt counts lines from 1 but columns
    // from 0, hence the 1 added.
    Place Here() const { return {static_cast<int>(m_xml.lineNumber()), static_cast<int>(m_xml.columnNumber()) + 1}; }
    FormatError At(const Place& place, const QString& message) const
    {
        return FormatError(m_source.shownName, message, place.line, place.column);
    }
    FormatError Error(const QString& message) const { return At(Here(), message); }

    // Where the start tag just read begins. Qt tells where it ends, and a tag holds no '<' but
    // its first. Only the tag itself is looked at, unless it spans lines: then the text back to
    // the line break before it, which no other tag's look back covers, so a map costs time in
    // proportion to its length however long its lines are. Line breaks are counted as Qt counts
    // them: LF, CR LF and a lone CR.
    Place TagStart() const
    {
        const qsizetype end = std::min<qsizetype>(m_xml.characterOffset(), m_text.size());
        const qsizetype start = end > 0 ? m_text.lastIndexOf(u'<', end - 1) : -1;
        if (start < 0)
            return Here();
        const auto isBreak = [&](qsizetype i) { return m_text[i] == u'\n' || m_text[i] == u'\r'; };
        qsizetype breaks = 0;
        // A CR LF pair is counted at its CR and the LF is passed over. Index i - 1 stays within
        // the text, as the first character looked at is the '<' itself.
        for (qsizetype i = start; i < end; ++i)
            if (m_text[i] == u'\r' || (m_text[i] == u'\n' && m_text[i - 1] != u'\r'))
                ++breaks;
        // Right for a tag on one line. With a 7-character tag at offsets 7 to 13, on a line that
        // begins at offset 6, end is 14 and Qt's column 8, so lineStart is 6 and the tag's column
        // 7 - 6 + 1 = 2.
        qsizetype lineStart = end - m_xml.columnNumber();
        if (breaks > 0)
            for (lineStart = start; lineStart > 0 && !isBreak(lineStart - 1);)
                --lineStart;
        return {static_cast<int>(m_xml.lineNumber() - breaks), static_cast<int>(start - lineStart) + 1};
    }

    // A size attribute ("the map's" width): a whole number, or `absent` when there is none (0: it
    // must be there). What is wrong goes to `fault`, unless something already is.
    static int Size(const QXmlStreamAttributes& attributes, const QString& name, const Place& place,
                    const QString& whose, int absent, std::optional<TiledFault>& fault)
    {
        if (fault)
            return 0;
        if (!attributes.hasAttribute(name)) {
            if (absent > 0)
                return absent;
            fault = TiledFault{place, QStringLiteral("%1 %2 is missing").arg(whose, name)};
            return 0;
        }
        const auto text = attributes.value(name);
        bool ok = false;
        const int value = text.toInt(&ok);
        if (!ok)
            fault =
                TiledFault{place, QStringLiteral("%1 %2 '%3' is not a whole number").arg(whose, name, text.left(20))};
        // After a failed toInt this is 0, so the caller has to look at the fault and not at the
        // number. The range is not checked: -5 is returned as it is.
        return value;
    }

    // As readNextStartElement, remembering where the start tag begins.
    bool NextStartElement()
    {
        if (!m_xml.readNextStartElement())
            return false;
        // TagStart works from the end of the tag just read, so it has to run before the reader
        // moves on. Reading children overwrites m_tagStart; a method that needs it afterwards
        // copies it first.
        m_tagStart = TagStart();
        return true;
    }

    // The stream reader does not throw: after an error the loops over it merely end, so this has
    // to be called before what they read is used. The place told is where the reader stopped.
    void ThrowIfMalformed() const
    {
        if (m_xml.hasError())
            throw Error(QStringLiteral("malformed XML: %1").arg(m_xml.errorString()));
    }

    // The children of <map> or of a <group>, which may nest (not without end: the stack is finite).
    void ReadChildren(int depth = 0)
    {
        if (depth > kMaxGroupDepth)
            throw Error(QStringLiteral("groups are nested more than %1 deep").arg(kMaxGroupDepth));
        // Ends at the end tag of the element whose children are read, so a branch must use up its
        // child to that child's end tag.
        while (NextStartElement()) {
            const auto name = m_xml.name();
            if (name == QLatin1String("tileset")) {
                ReadTileset();
            } else if (name == QLatin1String("layer")) {
                ReadLayer();
            } else if (name == QLatin1String("properties") && depth == 0) {
                // A group's own properties do not come here but are skipped in the last branch.
                ReadMapProperties();
            } else if (name == QLatin1String("group")) {
                // Drawing takes the attributes before ReadChildren moves the reader past them. A
                // layer found inside copies the stack, and the pop keeps this group off the layers
                // that follow it.
                m_groups.push_back(Drawing(
                    QStringLiteral("group '%1'").arg(m_xml.attributes().value(QStringLiteral("name"))), m_tagStart));
                ReadChildren(depth + 1);
                m_groups.pop_back();
            } else if (name == QLatin1String("objectgroup") || name == QLatin1String("imagelayer")) {
                m_map.otherLayers.push_back({name == QLatin1String("objectgroup") ? QStringLiteral("object layer")
                                                                                  : QStringLiteral("image layer"),
                                             m_xml.attributes().value(QStringLiteral("name")).toString(),
                                             {},
                                             m_tagStart});
                m_xml.skipCurrentElement();
            } else {
                m_xml.skipCurrentElement();
            }
        }
    }

    void ReadMapProperties()
    {
        while (NextStartElement()) {
            const auto attributes = m_xml.attributes();
            const auto name = attributes.value(QStringLiteral("name"));
            if (m_xml.name() == QLatin1String("property")) {
                TiledMap::Property property{attributes.value(QStringLiteral("value")).toString(), m_tagStart};
                // The first property of a name counts; a later one of the same name is ignored.
                if (name == QLatin1String("level") && !m_map.levelProperty)
                    m_map.levelProperty = property;
                else if (name == QLatin1String("level-crc32") && !m_map.levelCrc32)
                    m_map.levelCrc32 = property;
                else if (name == QLatin1String("level-base") && !m_map.levelBase)
                    m_map.levelBase = property;
            }
            // Without this the next call would stop at the property's own end tag and end the loop
            // after the first property.
            m_xml.skipCurrentElement();
        }
    }

    // How the element just started says it is drawn; what Tiled leaves out is its default.
    TiledDrawing Drawing(const QString& owner, const Place& place) const
    {
        // Faults are stored in the drawing, not thrown, and the first one stands. An attribute
        // left out keeps the value the TiledDrawing starts with.
        TiledDrawing drawing;
        drawing.owner = owner;
        drawing.place = place;
        const auto attributes = m_xml.attributes();
        const auto number = [&](const QString& name, double& value) {
            if (!attributes.hasAttribute(name) || drawing.fault)
                return;
            bool ok = false;
            value = attributes.value(name).toDouble(&ok);
            if (!ok || !std::isfinite(value))
                drawing.fault = TiledFault{place, QStringLiteral("%1: its %2 '%3' is not a number")
                                                      .arg(owner, name, attributes.value(name).left(20))};
        };
        number(QStringLiteral("offsetx"), drawing.offsetX);
        number(QStringLiteral("offsety"), drawing.offsetY);
        number(QStringLiteral("opacity"), drawing.opacity);
        // Any text but '0' means visible, and so does a missing attribute.
        drawing.visible = attributes.value(QStringLiteral("visible")) != QLatin1String("0");
        return drawing;
    }

    void ReadTileset()
    {
        const Place place = m_tagStart;
        const auto attributes = m_xml.attributes();
        bool ok = false;
        const uint firstGid = attributes.value(QStringLiteral("firstgid")).toUInt(&ok);
        // Gid 0 is Tiled's empty cell, so a tileset cannot begin there, and the upper bound keeps
        // the first gid below kFlipBits. Text that is no number, or a negative one, fails through
        // ok.
        if (!ok || firstGid == 0 || firstGid > TiledGidResolver::kFlipBits - 1)
            throw At(place, QStringLiteral("the tileset has no valid firstgid ('%1')")
                                .arg(attributes.value(QStringLiteral("firstgid")).left(20)));
        if (m_map.tilesets.size() >= std::size_t(TiledGidResolver::kMaxTilesets))
            throw At(place, QStringLiteral("the map names more than %1 tilesets").arg(TiledGidResolver::kMaxTilesets));
        TiledTilesetInfo info;
        if (attributes.hasAttribute(QStringLiteral("source"))) {
            try {
                info = m_tilesets.Load(m_files, m_source, attributes.value(QStringLiteral("source")).toString());
            } catch (const FormatError& failure) {
                throw TiledTilesetFiles::NamedAt(failure, At(place, {}));
            }
            m_xml.skipCurrentElement();
        } else {
            // An embedded tileset is read from the same stream, and ReadElement has to leave it at
            // the tileset's end tag, since ReadChildren goes on from there.
            info = TsxReader::ReadElement(m_xml);
        }
        // Set after loading, as it belongs to the map: two maps can name one tileset file with
        // different first gids.
        info.firstGid = firstGid;
        m_map.tilesets.push_back(info);
    }

    void ReadLayer()
    {
        TiledTileLayer layer;
        layer.place = m_tagStart;
        const auto attributes = m_xml.attributes();
        layer.name = attributes.value(QStringLiteral("name")).toString();
        const QString whose = QStringLiteral("layer '%1': its").arg(layer.name);
        std::optional<TiledFault> fault;
        // A size left out is taken as the level's own. A faulty one is thrown just below, while
        // the map's is kept in m_map.
        layer.width = Size(attributes, QStringLiteral("width"), m_tagStart, whose, kColumns, fault);
        layer.height = Size(attributes, QStringLiteral("height"), m_tagStart, whose, kRows, fault);
        if (fault)
            throw At({fault->place.line, fault->place.column}, fault->message);
        layer.drawing.push_back(Drawing(QStringLiteral("layer '%1'").arg(layer.name), m_tagStart));
        // From the inside out: for a layer in group B, itself in group A, the list is the layer,
        // B, A.
        layer.drawing.insert(layer.drawing.end(), m_groups.rbegin(), m_groups.rend());
        while (NextStartElement()) {
            if (m_xml.name() != QLatin1String("data"))
                m_xml.skipCurrentElement();
            else if (layer.hasData)
                throw At(m_tagStart, QStringLiteral("layer '%1' has a second <data>; a layer has one").arg(layer.name));
            else
                ReadData(layer);
        }
        m_map.tileLayers.push_back(std::move(layer));
    }

    void ReadData(TiledTileLayer& layer)
    {
        layer.hasData = true;
        const Place dataTag = m_tagStart;
        layer.dataPlace = dataTag;
        const Place dataText = Here(); // where its text starts, right after the start tag
        const auto attributes = m_xml.attributes();
        const QString encoding = attributes.value(QStringLiteral("encoding")).toString();
        const QString compression = attributes.value(QStringLiteral("compression")).toString();
        // Only the first thing wrong with the data is told.
        const auto fail = [&](const Place& place, const QString& message) {
            // A chunk counts as a first finding too: while the elements are read, the layer gets
            // either chunks or one data fault, whichever stands earlier in the file.
            if (layer.dataFaults.empty() && !layer.chunks)
                layer.dataFaults.push_back({place, message});
        };

        QString text;
        // Child elements are skipped whole below, so the first end tag met is that of the data
        // itself.
        while (!m_xml.atEnd()) {
            const auto token = m_xml.readNext();
            if (token == QXmlStreamReader::EndElement)
                break;
            if (token == QXmlStreamReader::Characters) {
                text += m_xml.text();
            } else if (token == QXmlStreamReader::StartElement) {
                const Place place = TagStart();
                if (m_xml.name() == QLatin1String("chunk")) {
                    if (layer.dataFaults.empty() && !layer.chunks)
                        layer.chunks = place;
                } else if (m_xml.name() != QLatin1String("tile") || !encoding.isEmpty())
                    fail(place, QStringLiteral("unexpected <%1> in the layer's data").arg(m_xml.name()));
                else if (layer.gids.size() >= static_cast<std::size_t>(kCellCount))
                    fail(place, QStringLiteral("the layer has more than %1 cells").arg(kCellCount));
                else
                    ReadTileElement(layer, place);
                m_xml.skipCurrentElement();
            }
        }
        // Comes before the cells are counted, as a file cut short would otherwise be told as a
        // layer with too few cells.
        ThrowIfMalformed();
        // Up to here cell faults come from tile elements. They stay cell faults only if exactly
        // kCellCount tiles were read and nothing else is wrong: with a tile missing somewhere, an
        // index no longer tells which cell is meant.
        if (!layer.cellFaults.empty()
            && (!layer.dataFaults.empty() || layer.gids.size() != static_cast<std::size_t>(kCellCount)))
            TilesAsDataFaults(layer);
        if (!layer.dataFaults.empty() || layer.chunks)
            return;

        // Per-tile data needs no decoding; the rules count its cells.
        if (encoding == QLatin1String("csv")) {
            std::vector<TiledCsvData::Place> places;
            std::vector<TiledCsvData::Fault> faults;
            const bool ok = TiledCsvData::Parse(text, layer.gids, places, faults, layer.width, layer.height);
            const auto toFile = [&](TiledCsvData::Place at) {
                return at.lines == 0 ? TiledCellPlace{dataText.line, dataText.column + at.column - 1}
                                     : TiledCellPlace{dataText.line + at.lines, at.column};
            };
            // A fault with a negative cell concerns the data as a whole; then all the faults are
            // told as the data's and no cell places are kept.
            const bool cellsOnly =
                std::all_of(faults.begin(), faults.end(), [](const TiledCsvData::Fault& f) { return f.cell >= 0; });
            if (!ok && !cellsOnly) {
                for (const auto& fault : faults) {
                    const TiledCellPlace at = toFile(fault.where);
                    layer.dataFaults.push_back({Place{at.line, at.column}, fault.reason});
                }
                return;
            }
            for (const auto& fault : faults)
                layer.cellFaults.push_back({fault.cell, fault.reason});
            for (const auto& at : places)
                layer.cellPlaces.push_back(toFile(at));
        } else if (encoding == QLatin1String("base64")) {
            const auto kind = TiledEncodingFromCompression(compression);
            if (!kind) {
                fail(dataTag, QStringLiteral("unknown compression '%1'").arg(compression.left(20)));
            } else {
                try {
                    layer.gids = TiledLayerData::DecodeBase64(text, *kind);
                } catch (const FormatError& failure) {
                    // Packed text has no place for a single cell, so the fault is put at the data
                    // tag, and only the failure's message is kept.
                    fail(dataTag, failure.Message());
                }
            }
        } else if (!encoding.isEmpty()) {
            fail(dataTag, QStringLiteral("unknown layer encoding '%1'").arg(encoding.left(20)));
        }
    }

    void ReadTileElement(TiledTileLayer& layer, const Place& place)
    {
        const auto gidText = m_xml.attributes().value(QStringLiteral("gid"));
        bool ok = true;
        // A tile without a gid is an empty cell, as Tiled reads it.
        const uint gid = gidText.isNull() ? 0 : gidText.toUInt(&ok);
        // The index is the number of gids so far, so this has to come before the push: a bad third
        // tile gets index 2.
        if (!ok)
            layer.cellFaults.push_back({static_cast<int>(layer.gids.size()),
                                        QStringLiteral("'%1' is not a tile number").arg(gidText.left(20))});
        // A bad tile still takes a cell, as 0, so that gids and cellPlaces stay in step;
        // TilesAsDataFaults looks places up by that index.
        layer.gids.push_back(ok ? gid : 0);
        layer.cellPlaces.push_back({place.line, place.column});
    }

    // Tiles that are no number in data that cannot be a level's: told as the data's faults, in
    // the order of the file, as no cell of them can be named.
    static void TilesAsDataFaults(TiledTileLayer& layer)
    {
        std::vector<TiledFault> faults;
        for (const auto& cell : layer.cellFaults) {
            const TiledCellPlace& at = layer.cellPlaces[static_cast<std::size_t>(cell.index)];
            faults.push_back({Place{at.line, at.column}, cell.reason});
        }
        const auto before = [](const TiledFault& a, const TiledFault& b) {
            return a.place.line != b.place.line ? a.place.line < b.place.line : a.place.column < b.place.column;
        };
        std::vector<TiledFault> merged;
        // std::merge needs both lists in order: tiles are gathered in file order, and dataFaults
        // holds at most one entry at this point.
        std::merge(faults.begin(), faults.end(), layer.dataFaults.begin(), layer.dataFaults.end(),
                   std::back_inserter(merged), before);
        layer.dataFaults = std::move(merged);
        layer.cellFaults.clear();
    }

    const ImportSource& m_source;
    QString m_text; // the map as the XML reader reads it, to find where a start tag begins
    QXmlStreamReader m_xml;
    DiskSideFiles m_ownFiles; // when the import shares none
    SideFiles& m_files;
    TiledTilesetFiles& m_tilesets;
    TiledMap m_map;
    Place m_tagStart;                   // of the start tag NextStartElement stopped at
    std::vector<TiledDrawing> m_groups; // around the element being read, the outermost first
};

} // namespace

TiledMap TmxReader::Read(const ImportSource& source)
{
    return Parser(source).Read();
}

} // namespace zunk
