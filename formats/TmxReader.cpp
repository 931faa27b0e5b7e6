/*
 * Reads the map in one forward pass over the XML, so tilesets, layers and groups are handled in
 * whatever order they come, and nothing can be looked up again later. Tilesets go into a resolver
 * and tile layers into a list, each layer with its decoded gids and the places they were written
 * at. Since the level's layer is known only when all have been seen, faults in a layer's data are
 * stored with it and thrown only if it is chosen. The rest of the document must also be well
 * formed before the chosen layer is mapped into the level.
 */
#include "formats/TmxReader.h"

#include <algorithm>
#include <optional>
#include <vector>

#include <QXmlStreamReader>

#include "formats/TiledCellMapper.h"
#include "formats/TiledCsvData.h"
#include "formats/TiledGidResolver.h"
#include "formats/TiledLayerData.h"
#include "formats/TiledTilesetFiles.h"
#include "formats/TiledXmlText.h"
#include "formats/TsxReader.h"

namespace zunk {

namespace {

// A position in the file as messages show it, with line and column both counted from 1.
struct Place {
    int line = 0;
    int column = 0;
};

// A tile layer as read; its data is judged only if it turns out to be the level layer.
struct TileLayer {
    QString name;
    Place place;
    int width = kColumns;
    int height = kRows;
    bool hasData = false;
    std::vector<std::uint32_t> gids;
    std::vector<Place> cellPlaces; // per cell, or empty when the data has one place for all
    Place dataTag;                 // where <data> starts: the place of anything wrong with the data as a whole
    Place dataText;                // where its text starts, right after the start tag
    // The first fault found in the data, held back because the layer may turn out to be one that
    // is ignored.
    std::optional<FormatError> dataError;
};

// The map's own children are depth 0, so 100 groups inside each other are read and the 101st is
// refused.
constexpr int kMaxGroupDepth = 100;

// Reads one map once: the XML reader inside only moves forward. The source and the notes are held
// by reference and must outlive it.
class Parser {
public:
    Parser(const ImportSource& source, QStringList& notes)
        : m_source(source), m_notes(notes), m_text(TiledXmlText::Decode(source.bytes, source.shownName)),
          m_tilesets(source.otherFiles ? *source.otherFiles : m_ownTilesets)
    {
        // The reader gets the same decoded string that TagStart searches, so the reader's
        // character offsets are indexes into m_text.
        m_xml.addData(m_text);
    }

    void Read(Level& level)
    {
        // False means either broken XML or no root element, so the XML error is looked for first,
        // as it says more.
        if (!NextStartElement()) {
            ThrowIfMalformed();
            throw FormatError(m_source.shownName, QStringLiteral("not a Tiled map: the file has no <map> element"));
        }
        // Copied, because m_tagStart moves on with each child while later errors still have to
        // point at the map.
        const Place mapPlace = m_tagStart;
        if (m_xml.name() != QLatin1String("map"))
            throw At(mapPlace,
                     QStringLiteral("not a Tiled map: the root element is <%1>, not <map>").arg(m_xml.name()));
        const auto attributes = m_xml.attributes();
        if (attributes.value(QStringLiteral("infinite")) == QLatin1String("1"))
            throw At(mapPlace, QStringLiteral("the map is infinite; a level is a finite map of 28 x 24 tiles"));
        // No default is passed, so a map without a width or height is refused.
        const int width = Size(attributes, QStringLiteral("width"), mapPlace, QStringLiteral("the map's"));
        const int height = Size(attributes, QStringLiteral("height"), mapPlace, QStringLiteral("the map's"));
        if (width != kColumns || height != kRows)
            throw At(mapPlace, QStringLiteral("the map is %1 x %2 tiles; a level is 28 x 24").arg(width).arg(height));

        ReadChildren();
        // The loop over the children ends the same way at </map> and at an XML error; this check
        // tells them apart.
        ThrowIfMalformed();
        // Nothing may follow the map but comments and blanks; Qt reports anything else.
        while (!m_xml.atEnd())
            m_xml.readNext();
        ThrowIfMalformed();

        // From here on the reader is finished, and only the collected layers and tilesets are
        // used.
        const TileLayer& layer = ChooseLayer(mapPlace);
        // The size is judged before the data, so a layer of the wrong size is reported as that and
        // not by its cell count.
        if (layer.width != kColumns || layer.height != kRows)
            throw At(layer.place, QStringLiteral("layer '%1' is %2 x %3 tiles; a level is 28 x 24")
                                      .arg(layer.name)
                                      .arg(layer.width)
                                      .arg(layer.height));
        if (!layer.hasData)
            throw At(layer.place, QStringLiteral("layer '%1' has no data").arg(layer.name));
        // The fault ReadData stored becomes an error only now that the layer is known to be the
        // level's.
        if (layer.dataError)
            throw *layer.dataError;
        TiledCellMapper::Map(
            layer.gids, m_resolver,
            [&](int index, const QString& message) {
                // Base64 data has no places of its own, so its cells are reported at the <data>
                // tag; otherwise there is one place per gid.
                const Place at =
                    layer.cellPlaces.empty() ? layer.dataTag : layer.cellPlaces[static_cast<std::size_t>(index)];
                return At(at, message);
            },
            level);
    }

private:
    // The position just after the token last read. Qt counts lines from 1 but columns from 0,
    // hence the added 1.
    Place Here() const { return {static_cast<int>(m_xml.lineNumber()), static_cast<int>(m_xml.columnNumber()) + 1}; }
    FormatError At(Place place, const QString& message) const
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
        // The search runs backwards from the tag's last character. The test for end > 0 matters
        // because Qt takes a negative start position as counted from the end of the string.
        const qsizetype start = end > 0 ? m_text.lastIndexOf(u'<', end - 1) : -1;
        if (start < 0)
            return Here();
        const auto isBreak = [&](qsizetype i) { return m_text[i] == u'\n' || m_text[i] == u'\r'; };
        qsizetype breaks = 0;
        // A CR LF pair counts once, at its CR. Looking at the character before i stays inside the
        // text, because the first one examined is '<', never a line break.
        for (qsizetype i = start; i < end; ++i)
            if (m_text[i] == u'\r' || (m_text[i] == u'\n' && m_text[i - 1] != u'\r'))
                ++breaks;
        // For a tag on one line, the line's start follows from Qt's column: a tag ending at offset
        // 109 in column 9 is on a line starting at 100, and if its '<' is at 102, the result is
        // column 3.
        qsizetype lineStart = end - m_xml.columnNumber();
        // Qt's column belongs to the line where the tag ends, so for a tag over several lines the
        // start of its first line is searched for.
        if (breaks > 0)
            for (lineStart = start; lineStart > 0 && !isBreak(lineStart - 1);)
                --lineStart;
        return {static_cast<int>(m_xml.lineNumber() - breaks), static_cast<int>(start - lineStart) + 1};
    }

    // A size attribute ("the map's" width): a whole number, or `absent` when there is none (0: it
    // must be there).
    int Size(const QXmlStreamAttributes& attributes, const QString& name, Place place, const QString& whose,
             int absent = 0) const
    {
        if (!attributes.hasAttribute(name)) {
            if (absent > 0)
                return absent;
            throw At(place, QStringLiteral("%1 %2 is missing").arg(whose, name));
        }
        const auto text = attributes.value(name);
        bool ok = false;
        // toInt also fails for a number too large for an int. Negative values pass and are refused
        // where the size is compared with 28 x 24.
        const int value = text.toInt(&ok);
        if (!ok)
            throw At(place, QStringLiteral("%1 %2 '%3' is not a whole number").arg(whose, name, text.left(20)));
        return value;
    }

    // As readNextStartElement, remembering where the start tag begins.
    bool NextStartElement()
    {
        if (!m_xml.readNextStartElement())
            return false;
        // Must follow the read directly, since TagStart works from where the reader stands now.
        // When there is no further start tag, the previous place is kept.
        m_tagStart = TagStart();
        return true;
    }

    // Qt's reader does not throw: after an error its loops just end. This has to be called after
    // such a loop, or broken XML would pass for the end of the element.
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
        // The loop ends at the parent's end tag. Each branch has to use up its whole element, or
        // the next round would take that element's children for children of the map.
        while (NextStartElement()) {
            const auto name = m_xml.name();
            if (name == QLatin1String("tileset")) {
                ReadTileset();
            } else if (name == QLatin1String("layer")) {
                ReadLayer();
            } else if (name == QLatin1String("group")) {
                ReadChildren(depth + 1);
            } else if (name == QLatin1String("objectgroup") || name == QLatin1String("imagelayer")) {
                // The name is a view into the reader's data, so the note is put together before
                // the element is skipped.
                const Place place = m_tagStart;
                const QString layerName = m_xml.attributes().value(QStringLiteral("name")).toString();
                m_notes << At(place, QStringLiteral("%1 '%2' ignored: a level has only tiles")
                                         .arg(name == QLatin1String("objectgroup") ? QStringLiteral("object layer")
                                                                                   : QStringLiteral("image layer"),
                                              layerName))
                               .ToString();
                m_xml.skipCurrentElement();
            } else {
                // Other elements have no bearing on the level and are skipped without a note.
                m_xml.skipCurrentElement();
            }
        }
    }

    // Adds one tileset to the resolver under the map's firstgid and leaves the reader at the end
    // of the element.
    void ReadTileset()
    {
        // Taken before anything else is read, so that later errors point at this tag.
        const Place place = m_tagStart;
        const auto attributes = m_xml.attributes();
        bool ok = false;
        const uint firstGid = attributes.value(QStringLiteral("firstgid")).toUInt(&ok);
        if (!ok || firstGid == 0 || firstGid > TiledGidResolver::kFlipBits - 1)
            throw At(place, QStringLiteral("the tileset has no valid firstgid ('%1')")
                                .arg(attributes.value(QStringLiteral("firstgid")).left(20)));
        // Tested before loading, so a tileset beyond the limit costs no file access.
        if (m_resolver.Count() >= TiledGidResolver::kMaxTilesets)
            throw At(place, QStringLiteral("the map names more than %1 tilesets").arg(TiledGidResolver::kMaxTilesets));
        TiledTilesetInfo info;
        // With a source the tileset is in a file of its own, and what is left of the element here
        // is skipped; without one it is embedded and read from this same XML reader.
        if (attributes.hasAttribute(QStringLiteral("source"))) {
            try {
                info = m_tilesets.Load(m_source, attributes.value(QStringLiteral("source")).toString());
            } catch (const FormatError& failure) {
                throw TiledTilesetFiles::NamedAt(failure, At(place, {}));
            }
            m_xml.skipCurrentElement();
        } else {
            info = TsxReader::ReadElement(m_xml);
        }
        // Set after loading, because the number belongs to the map's reference and not to the
        // tileset.
        info.firstGid = firstGid;
        m_resolver.Add(info);
    }

    // Collects one layer without judging its size: a layer that is 10 x 10 is stored like any
    // other. A size that is not a number is thrown at once.
    void ReadLayer()
    {
        TileLayer layer;
        layer.place = m_tagStart;
        const auto attributes = m_xml.attributes();
        layer.name = attributes.value(QStringLiteral("name")).toString();
        const QString whose = QStringLiteral("layer '%1': its").arg(layer.name);
        // A layer that leaves out its size counts as 28 x 24.
        layer.width = Size(attributes, QStringLiteral("width"), layer.place, whose, kColumns);
        layer.height = Size(attributes, QStringLiteral("height"), layer.place, whose, kRows);
        while (NextStartElement()) {
            if (m_xml.name() != QLatin1String("data"))
                m_xml.skipCurrentElement();
            else if (layer.hasData)
                throw At(m_tagStart, QStringLiteral("layer '%1' has a second <data>; a layer has one").arg(layer.name));
            else
                ReadData(layer);
        }
        m_layers.push_back(std::move(layer));
    }

    // Reads the content up to </data> and turns it into gids, from child elements when there is no
    // encoding and from the text otherwise. Faults in the data go to the layer's dataError, while
    // broken XML is thrown at once, as it spoils the whole file.
    void ReadData(TileLayer& layer)
    {
        layer.hasData = true;
        layer.dataTag = m_tagStart;
        // The reader stands right behind the start tag, which is where the text begins. It has to
        // be noted before the first readNext.
        layer.dataText = Here();
        const auto attributes = m_xml.attributes();
        const QString encoding = attributes.value(QStringLiteral("encoding")).toString();
        const QString compression = attributes.value(QStringLiteral("compression")).toString();
        // Only the first fault is kept; later ones are often just its consequences.
        const auto fail = [&](Place place, const QString& message) {
            if (!layer.dataError)
                layer.dataError = At(place, message);
        };

        QString text;
        // Tokens are read one by one because both text and elements count here, and
        // readNextStartElement would drop the text. Child elements are skipped to their own end
        // tags, so the first EndElement seen is that of <data>.
        while (!m_xml.atEnd()) {
            const auto token = m_xml.readNext();
            if (token == QXmlStreamReader::EndElement)
                break;
            if (token == QXmlStreamReader::Characters) {
                // Appended, because the reader may deliver the text in several pieces, for
                // instance around a comment.
                text += m_xml.text();
            } else if (token == QXmlStreamReader::StartElement) {
                // readNext does not update m_tagStart, so the place is worked out here.
                const Place place = TagStart();
                if (m_xml.name() == QLatin1String("chunk"))
                    fail(place, QStringLiteral("the layer's data is in chunks, as an infinite map's"));
                else if (m_xml.name() != QLatin1String("tile") || !encoding.isEmpty())
                    fail(place, QStringLiteral("unexpected <%1> in the layer's data").arg(m_xml.name()));
                else if (layer.gids.size() >= static_cast<std::size_t>(kCellCount))
                    fail(place, QStringLiteral("the layer has more than %1 cells").arg(kCellCount));
                else
                    ReadTileElement(layer, place, fail);
                // Done after a fault as well, so that the loop stays at the level of <data>'s
                // direct children.
                m_xml.skipCurrentElement();
            }
        }
        ThrowIfMalformed();
        if (layer.dataError)
            return;

        if (encoding.isEmpty()) {
            // A surplus was caught while reading, so here the count can only be too small.
            if (layer.gids.size() != static_cast<std::size_t>(kCellCount))
                fail(layer.dataTag,
                     QStringLiteral("the layer has %1 cells, a level has %2").arg(layer.gids.size()).arg(kCellCount));
        } else if (encoding == QLatin1String("csv")) {
            std::vector<TiledCsvData::Place> places;
            QString reason;
            TiledCsvData::Place where;
            // The gids are still empty at this point, as a <tile> beside an encoding has already
            // been refused as a fault.
            const bool ok = TiledCsvData::Parse(text, layer.gids, places, reason, where);
            const auto toFile = [&](TiledCsvData::Place at) {
                return at.lines == 0 ? Place{layer.dataText.line, layer.dataText.column + at.column - 1}
                                     : Place{layer.dataText.line + at.lines, at.column};
            };
            if (!ok) {
                fail(toFile(where), reason);
                return;
            }
            for (const auto& at : places)
                layer.cellPlaces.push_back(toFile(at));
        } else if (encoding == QLatin1String("base64")) {
            // This branch adds no cell places, which tells Read to use the <data> tag for all
            // cells.
            const auto kind = TiledEncodingFromCompression(compression);
            QString reason;
            if (!kind)
                fail(layer.dataTag, QStringLiteral("unknown compression '%1'").arg(compression.left(20)));
            else if (!TiledLayerData::DecodeBase64(text, *kind, layer.gids, reason))
                fail(layer.dataTag, reason);
        } else {
            fail(layer.dataTag, QStringLiteral("unknown layer encoding '%1'").arg(encoding.left(20)));
        }
    }

    // A template because the callback is ReadData's lambda, whose type has no name.
    template <typename Fail>
    void ReadTileElement(TileLayer& layer, Place place, const Fail& fail)
    {
        const auto gidText = m_xml.attributes().value(QStringLiteral("gid"));
        // Starts as true, since toUInt is not called for a tile without a gid.
        bool ok = true;
        // A tile without a gid is an empty cell, as Tiled reads it.
        const uint gid = gidText.isNull() ? 0 : gidText.toUInt(&ok);
        if (!ok) {
            fail(place, QStringLiteral("'%1' is not a tile number").arg(gidText.left(20)));
            return;
        }
        // Both lists grow together, so a cell's index finds its gid and its place alike.
        layer.gids.push_back(gid);
        layer.cellPlaces.push_back(place);
    }

    // A lone tile layer is taken whatever its name; among several, exactly one must be named
    // "level", in that exact case. The method is const but still adds notes, as m_notes refers to
    // the caller's list.
    const TileLayer& ChooseLayer(Place mapPlace) const
    {
        if (m_layers.empty())
            throw At(mapPlace, QStringLiteral("the map has no tile layer"));
        if (m_layers.size() == 1)
            return m_layers.front();
        const TileLayer* chosen = nullptr;
        int named = 0;
        for (const auto& layer : m_layers)
            if (layer.name == QLatin1String("level")) {
                // Keeps the first match and goes on counting, since the error for duplicates
                // states how many there are.
                chosen = chosen ? chosen : &layer;
                ++named;
            }
        if (named == 0)
            throw At(mapPlace,
                     QStringLiteral("the map has %1 tile layers and none is named 'level'").arg(m_layers.size()));
        if (named > 1)
            throw At(mapPlace, QStringLiteral("the map has %1 tile layers named 'level'; it must be one").arg(named));
        // Reached only when the choice is clear, so a refused map gets no notes about ignored tile
        // layers.
        for (const auto& layer : m_layers)
            if (&layer != chosen)
                m_notes << At(layer.place,
                              QStringLiteral("tile layer '%1' ignored: the level is layer 'level'").arg(layer.name))
                               .ToString();
        return *chosen;
    }

    const ImportSource& m_source;
    QStringList& m_notes;
    QString m_text; // the map as the XML reader reads it, to find where a start tag begins
    QXmlStreamReader m_xml;
    TiledTilesetFiles m_ownTilesets; // when the import shares none
    // Refers to the import's tilesets or to m_ownTilesets; the constructor decides once.
    TiledTilesetFiles& m_tilesets;
    // Filled while the map is read and used only after its end, so a tileset may stand after the
    // layers that use it.
    TiledGidResolver m_resolver;
    std::vector<TileLayer> m_layers;
    // Overwritten by the next start tag, so a method that reads on before using it has to copy it
    // first.
    Place m_tagStart; // of the start tag NextStartElement stopped at
};

} // namespace

// A FormatError passes through to the caller. If it comes from a cell, the cells before it are
// already in the level, and notes made so far stay in the list.
void TmxReader::Read(const ImportSource& source, Level& level, QStringList& notes)
{
    Parser parser(source, notes);
    parser.Read(level);
}

} // namespace zunk
