// TMX and TMJ maps through the format registry: what an export writes reads back as the same
// level in every layer encoding; what Tiled may write (other tilesets, groups, object layers,
// per-tile XML) reads; every map a level cannot be is refused at its place, leaving the level.
#include <zlib.h>
#define ZSTD_STATIC_LINKING_ONLY // the frame header, to check the windows the fixtures ask for
#include <zstd.h>

#include <sys/stat.h>
#include <unistd.h>

#include <map>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include "RomFixture.h"
#include "formats/DiskSideFiles.h"
#include "formats/FormatRegistry.h"
#include "formats/tiled/LayerCompressor.h"
#include "formats/tiled/TiledLayerEncoding.h"
#include "level/Level.h"

using namespace zunk;

namespace {

// A linear congruential generator fills the cells, so a seed gives the same level on each call.
// The tests count on this: accepted compares what it read with a fresh SeededLevel(5, 99). The
// first 16 cells of row 0 are then set to the codes 0 to 15, which many rows of the tables use as
// known values.
Level SeededLevel(int number, unsigned seed)
{
    Level level(number);
    unsigned state = seed;
    for (int row = 0; row < kRows; ++row)
        for (int column = 0; column < kColumns; ++column) {
            // Unsigned arithmetic wraps, which is the generator's modulus. Its low bits repeat
            // after short periods, so the code comes from bits 16 to 19. Seed 1 gives 1103527590
            // first, and those bits make code 6.
            state = state * 1103515245u + 12345u;
            level.SetCell(row, column, static_cast<int>((state >> 16) & 0x0F));
        }
    // Every code at least once, in the first row.
    for (int code = 0; code < 16; ++code)
        level.SetCell(0, code, code);
    return level;
}

// Uncompressed layer data is one 32-bit little-endian number per cell, so 672 gids give 2688
// bytes. The shifts set the byte order whatever the machine: 0x80000003 becomes 03 00 00 80.
QByteArray Le32(const std::vector<quint32>& gids)
{
    QByteArray raw;
    for (const quint32 gid : gids)
        for (int shift = 0; shift < 32; shift += 8)
            raw.append(static_cast<char>((gid >> shift) & 0xFF));
    return raw;
}

// Compresses with zlib itself rather than with the code under test, so a fault shared by the
// program's compressor and its reader cannot hide. The result has the zlib header, not a gzip one.
QByteArray Zlib(const QByteArray& raw)
{
    QByteArray out(static_cast<qsizetype>(compressBound(static_cast<uLong>(raw.size()))), '\0');
    // compress2 reads this as the room there is and writes back the bytes it used, so the buffer
    // must be cut to it. Left at its full length, the data would carry trailing zero bytes, which
    // the reader refuses.
    uLongf size = static_cast<uLongf>(out.size());
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.constData()),
              static_cast<uLong>(raw.size()), 9);
    out.truncate(static_cast<qsizetype>(size));
    return out;
}

// One-shot compression at level 19. The encoder knows the whole size from the start, unlike in
// ZstdStreamed, and so can write it into the frame's header.
QByteArray Zstd(const QByteArray& raw)
{
    QByteArray out(static_cast<qsizetype>(ZSTD_compressBound(static_cast<size_t>(raw.size()))), '\0');
    const size_t size = ZSTD_compress(out.data(), static_cast<size_t>(out.size()), raw.constData(),
                                      static_cast<size_t>(raw.size()), 19);
    out.truncate(static_cast<qsizetype>(size));
    return out;
}

// A gid is the tile code plus 1 for a tileset whose firstgid is 1, because Tiled keeps gid 0 for
// an empty cell. Codes 0 to 15 become gids 1 to 16. The tests index the list as row * kColumns +
// column.
std::vector<quint32> GidsOf(const Level& level)
{
    std::vector<quint32> gids;
    for (const auto code : level.AllCells())
        gids.push_back(static_cast<quint32>(code) + 1);
    return gids;
}

// Tile layer data of 28 x 24 gids in a TMX <data> element.
QString TmxCsvData(const std::vector<quint32>& gids)
{
    // The values stand on one line, with no comma before the first or after the last. Expected
    // tokens depend on this: a value in the middle is found as ",0,", the first without a leading
    // comma and the last with a line end behind it.
    QStringList values;
    for (const quint32 gid : gids)
        values << QString::number(gid);
    return QStringLiteral("<data encoding=\"csv\">\n") + values.join(QLatin1Char(',')) + QStringLiteral("\n</data>");
}

// The text is set on its own indented line, so the reader has to pass over blanks and line ends
// around it. An empty compression leaves the attribute out altogether, which is how plain base64
// is written.
QString TmxBase64Data(const QByteArray& compressed, const QString& compression)
{
    return QStringLiteral("<data encoding=\"base64\"%1>\n   %2\n  </data>")
        .arg(compression.isEmpty() ? QString() : QStringLiteral(" compression=\"%1\"").arg(compression),
             QString::fromLatin1(compressed.toBase64()));
}

// Placeholder 1 takes the tileset's name and placeholder 2 its properties. Whether kMarker goes
// into the properties is what separates a tileset of tile codes from a foreign one with the same
// 16 tiles.
const char kTsx[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<tileset version="1.8" tiledversion="1.8.2" name="%1" tilewidth="16" tileheight="16" tilecount="16" columns="16">
 <properties>%2</properties>
 <image source="x.png" width="256" height="16"/>
</tileset>
)";
// The reader goes by this property and not by the tileset's name: accepted reads an embedded
// tileset called "renamed" that carries it, and refused has tilesets without it turned down.
const char kMarker[] = R"(<property name="zunk-tile-codes" type="bool" value="true"/>)";

// A map as Tiled writes it, with the parts a row changes.
QString Tmx(const QString& body,
            const QString& mapAttributes = QStringLiteral(R"(width="28" height="24" infinite="0")"))
{
    return QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<map version="1.8" tiledversion="1.8.2" orientation="orthogonal" renderorder="right-down" %1 tilewidth="16" tileheight="16" nextlayerid="3" nextobjectid="1">
%2
</map>
)")
        .arg(mapAttributes, body);
}

// The leading blank puts the element at column 2, hence the "a.tmx:3:2" in many messages. With 16
// tiles the set covers firstGid to firstGid + 15, so a map that puts it behind another 16-tile set
// passes 17.
QString OurTileset(int firstGid = 1)
{
    return QStringLiteral(R"( <tileset firstgid="%1" source="ours.tsx"/>)").arg(firstGid);
}

// The size is always 28 x 24. Rows that need another size, a hidden layer or an offset edit the
// returned text with replace, so the exact spelling of the attributes here matters to them.
QString Layer(const QString& name, const QString& data)
{
    return QStringLiteral(R"( <layer id="1" name="%1" width="28" height="24">
  %2
 </layer>)")
        .arg(name, data);
}

// A Zstandard frame whose window is small (1 KiB) however large the content: only the output
// limit can stop it.
QByteArray ZstdSmallWindow(const QByteArray& raw)
{
    ZSTD_CCtx* context = ZSTD_createCCtx();
    // The parameter is a power of two: 10 means 1024 bytes. A window this small passes a bound on
    // windows, so 16 MiB of content gets as far as the bound on output.
    ZSTD_CCtx_setParameter(context, ZSTD_c_windowLog, 10);
    QByteArray out(static_cast<qsizetype>(ZSTD_compressBound(static_cast<size_t>(raw.size()))), '\0');
    const size_t size = ZSTD_compress2(context, out.data(), static_cast<size_t>(out.size()), raw.constData(),
                                       static_cast<size_t>(raw.size()));
    ZSTD_freeCCtx(context);
    out.truncate(static_cast<qsizetype>(size));
    return out;
}

// A Zstandard frame as a streaming encoder writes it: no content size in the header, so the
// window is the level's own (2 MiB at level 3, 8 MiB at 19) or the one asked for.
QByteArray ZstdStreamed(const QByteArray& raw, int level, int windowLog = 0)
{
    // A windowLog of 0 keeps the window that belongs to the level. A positive one replaces it, as
    // 24 does for the frame that asks for 16 MiB.
    ZSTD_CCtx* context = ZSTD_createCCtx();
    ZSTD_CCtx_setParameter(context, ZSTD_c_compressionLevel, level);
    if (windowLog > 0)
        ZSTD_CCtx_setParameter(context, ZSTD_c_windowLog, windowLog);
    QByteArray out(static_cast<qsizetype>(ZSTD_compressBound(static_cast<size_t>(raw.size()))) + 64, '\0');
    ZSTD_inBuffer in{raw.constData(), static_cast<size_t>(raw.size()), 0};
    ZSTD_outBuffer to{out.data(), static_cast<size_t>(out.size()), 0};
    // Ending in the first call would tell the encoder the size; a stream is fed first, then ended.
    while (in.pos < in.size)
        ZSTD_compressStream2(context, &to, &in, ZSTD_e_continue);
    // ZSTD_e_end returns how much is still to be flushed, so the call is repeated until it returns
    // 0. Stopping earlier could leave a frame without its end.
    while (ZSTD_compressStream2(context, &to, &in, ZSTD_e_end) != 0) {
    }
    ZSTD_freeCCtx(context);
    // to.pos is the number of bytes written. The buffer was made for the worst case, and whatever
    // is left of it must not become part of the layer data.
    out.truncate(static_cast<qsizetype>(to.pos));
    return out;
}

// The window a Zstandard frame's header asks for.
unsigned long long ZstdWindow(const QByteArray& frame)
{
    // The rows that name a window size check it with this first. If the zstd library chose another
    // window than expected, the table would fail there and not go on to test something else than
    // its rows say.
    ZSTD_frameHeader header{};
    ZSTD_getFrameHeader(&header, frame.constData(), static_cast<size_t>(frame.size()));
    return header.windowSize;
}

// `count` attributes for a start tag: a0="0" a1="1" ...
QString Attributes(int count)
{
    // Each attribute brings its own leading blank, so the text can follow a tag name directly.
    // Attributes(2) gives a0="0" a1="1", and the numbers keep the names distinct, as XML demands
    // within one tag.
    QString text;
    for (int i = 0; i < count; ++i)
        text += QStringLiteral(" a%1=\"%1\"").arg(i);
    return text;
}

QString Tmj(const QString& layers, const QString& tilesets = QStringLiteral(R"({"firstgid":1,"source":"ours.tsj"})"),
            const QString& map = QStringLiteral(R"("width":28,"height":24,"infinite":false)"))
{
    return QStringLiteral(R"({ "type":"map", "version":"1.8", "orientation":"orthogonal", %1, "tilewidth":16,
 "tileheight":16, "tilesets":[%2],
 "layers":[%3]
})")
        .arg(map, tilesets, layers);
}

// Gids with flip bits are written as plain positive numbers above 2147483647, as the quint32 holds
// them, and never as negative ones.
QString JsonGids(const std::vector<quint32>& gids)
{
    QStringList values;
    for (const quint32 gid : gids)
        values << QString::number(gid);
    return QLatin1Char('[') + values.join(QLatin1Char(',')) + QLatin1Char(']');
}

// The data comes in as whole members rather than as a value, so a row can add an encoding, an
// opacity or an offset, or leave "data" out and give "chunks".
QString TmjLayer(const QString& name, const QString& dataMembers)
{
    return QStringLiteral(R"({"type":"tilelayer","id":1,"name":"%1","width":28,"height":24,%2})")
        .arg(name, dataMembers);
}

// Drives the registry's formats with real files in one temporary folder. initTestCase first writes
// the tilesets that maps name. Each table row then writes its map with WriteFile, Import picks the
// format by extension and Read turns a FormatError into a result the test can compare. Export goes
// the other way for the round trip. The folder is shared and most rows write the same a.tmx or
// a.tmj, so a test must write its map before it reads one.
class TiledMaps : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // Names are relative to the temporary folder and may hold subfolders, which are made as
    // needed. An existing file is replaced. Failure aborts the run, because a fixture that was not
    // written would make later results meaningless.
    QString WriteFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    // Reads a map file through the format for its extension.
    bool Import(const QString& path, Level& level, FormatError& error, QStringList& notes,
                std::optional<LevelOrigin>* origin = nullptr)
    {
        // The suffix of the path decides between TMX and TMJ, so a row selects the format by
        // naming its file a.tmx or a.tmj.
        const LevelFormat* format = BuiltInFormats().ByExtension(QFileInfo(path).suffix());
        if (!format)
            qFatal("no format for %s", qPrintable(path));
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        // The second member is the bare file name, and that is what the messages begin with:
        // "a.tmx:2:1", not the temporary path. The full path is still needed, since tilesets are
        // found relative to the map's folder. No side files object is given here; filesRead passes
        // its own to see what was read.
        ImportSource source{path, QFileInfo(path).fileName(), file.readAll(), nullptr, origin};
        return Read(*format, source, level, error, notes);
    }

    // The format's Read, its failure caught into `error`.
    static bool Read(const LevelFormat& format, const ImportSource& source, Level& level, FormatError& error,
                     QStringList& notes)
    {
        // Only FormatError counts as a refusal. Any other exception leaves this method and fails
        // the test. On success `error` keeps what it held before.
        try {
            format.Read(source, level, notes);
            return true;
        } catch (const FormatError& failure) {
            error = failure;
            return false;
        }
    }

    // Writes the files of one export into `folder` as the export command would.
    QString Export(const Level& level, const QString& formatName, const QString& folder, const ExportOptions& base)
    {
        const LevelFormat* format = BuiltInFormats().ByName(formatName);
        ExportOptions options = base;
        // The number is padded to three digits: level 37 exported as tmx is written to
        // level-037.tmx.
        options.fileName =
            QStringLiteral("level-%1.%2").arg(level.Number(), 3, 10, QLatin1Char('0')).arg(format->Extension());
        std::vector<OutputFile> files;
        try {
            format->Write(level, options, files);
        } catch (const FormatError& error) {
            qFatal("export failed: %s", qPrintable(error.ToString()));
        }
        for (const auto& file : files)
            WriteFile(folder + QLatin1Char('/') + file.name, file.bytes);
        // An export can produce several files, such as a tileset and its picture beside the map.
        // The first in the list is taken for the map, and roundTrip reads the path returned here
        // as one.
        return m_dir.filePath(folder + QLatin1Char('/') + files.front().name);
    }

private slots:
    // Qt Test calls this once before the other tests and their tables. The maps refer to these
    // files by name, so renaming one here breaks the rows that use it.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        WriteFile(QStringLiteral("ours.tsx"),
                  QString::fromLatin1(kTsx).arg(QStringLiteral("zunk-plain"), QString::fromLatin1(kMarker)).toUtf8());
        WriteFile(QStringLiteral("bad.tsx"), "<?xml version=\"1.0\"?>\n<tileset name=\"x\"><properties></tileset>\n");
        WriteFile(QStringLiteral("bad.tsj"), "{ \"name\": \"x\", ");
        WriteFile(QStringLiteral("ours.tsj"), R"({"type":"tileset","name":"zunk-plain","tilecount":16,
            "properties":[{"name":"zunk-tile-codes","type":"bool","value":true}]})");
        WriteFile(QStringLiteral("foreign.tsx"),
                  QString::fromLatin1(kTsx).arg(QStringLiteral("terrain"), QString()).toUtf8());

        // Files a map may name that are no tilesets: whatever they hold must not be quoted.
        WriteFile(QStringLiteral("passwd"), "root:x:0:0:hidden:/root:/bin/sh\n");
        WriteFile(QStringLiteral("other.xml"), "<?xml version=\"1.0\"?>\n<hidden-root name=\"hidden\"/>\n");
        // The declaration's encoding name is the part that must stay out of the message, which
        // says only that the encoding is not supported.
        WriteFile(QStringLiteral("declared.xml"), "<?xml version=\"1.0\" encoding=\"hidden-code\"?>\n<x/>\n");
        WriteFile(QStringLiteral("map.tsj"), R"({"type":"map","name":"hidden","width":28})");
        WriteFile(QStringLiteral("untyped.tsj"), R"({"name":"hidden","tilecount":16})");
        // A tileset from before Tiled wrote a type: its tile size says what it is.
        WriteFile(QStringLiteral("old.tsj"), R"({"name":"zunk-plain","tilewidth":16,"tileheight":16,"tilecount":16,
            "properties":[{"name":"zunk-tile-codes","type":"bool","value":true}]})");
        // Together with the next two files this tells three cases apart: a DOCTYPE before a
        // <tileset> root and one inside it are each refused at their place, while one for another
        // root makes the file no tileset at all, with no place told.
        WriteFile(QStringLiteral("doctype.tsx"),
                  "<?xml version=\"1.0\"?>\n<!DOCTYPE tileset [<!ENTITY e 'x'>]>\n<tileset name=\"&e;\"/>\n");
        WriteFile(QStringLiteral("doctype-inside.tsx"),
                  "<?xml version=\"1.0\"?>\n<tileset name=\"x\">\n <!DOCTYPE tileset>\n</tileset>\n");
        WriteFile(QStringLiteral("doctype-html.tsx"), "<!-- hidden -->\n<!DOCTYPE html>\n<html/>\n");
        // The root counts as the first element, so 128 more inside it make 129, one above the
        // bound.
        WriteFile(QStringLiteral("deep.tsx"), "<?xml version=\"1.0\"?>\n<tileset name=\"x\">"
                                                  + QByteArray("<a>").repeated(128) + QByteArray("</a>").repeated(128)
                                                  + "</tileset>\n");
        // A NUL in a plain string literal would end the text when it is turned into a QByteArray.
        // Built with a length, it stays in the joined bytes.
        const QByteArray nul(1, '\0');
        WriteFile(QStringLiteral("nul.xml"), "<?xml version=\"1.0\"?>\nhidden" + nul + "<x/>\n");
        WriteFile(QStringLiteral("nul.tsx"),
                  "<?xml version=\"1.0\"?>\n<tileset name=\"x\">\n  " + nul + "\n</tileset>\n");
        // The only DOCTYPE here is text within a comment. An accepted row reads this file, so a
        // mere search for the word would be caught out.
        WriteFile(QStringLiteral("commented.tsx"),
                  QString::fromLatin1(kTsx)
                      .arg(QStringLiteral("zunk-plain"), QString::fromLatin1(kMarker))
                      .replace(QStringLiteral("?>\n"), QStringLiteral("?>\n<!-- <!DOCTYPE tileset> -->\n"))
                      .toUtf8());
        WriteFile(QStringLiteral("crowded.tsx"),
                  QStringLiteral("<tileset name=\"x\"%1>\n</tileset>\n").arg(Attributes(65)).toUtf8());
        QDir().mkpath(m_dir.filePath(QStringLiteral("folder.tsx")));
        // Opening a pipe for reading normally waits for a writer, and there is none. The reader
        // has to find out what kind of file it is without such an open, or the test would hang.
        QVERIFY(::mkfifo(QFile::encodeName(m_dir.filePath(QStringLiteral("fifo.tsx"))).constData(), 0600) == 0);
        // Two links that name each other: the path can never be resolved, and the system reports a
        // loop.
        QVERIFY(QFile::link(QStringLiteral("loop-b.tsx"), m_dir.filePath(QStringLiteral("loop-a.tsx"))));
        QVERIFY(QFile::link(QStringLiteral("loop-a.tsx"), m_dir.filePath(QStringLiteral("loop-b.tsx"))));
        QVERIFY(QFile::link(QStringLiteral("ours.tsx"), m_dir.filePath(QStringLiteral("link-to-ours.tsx"))));
        // A hard link has the same device and file number as ours.tsx, and the symbolic link
        // resolves to them. filesRead uses both to show that one file under three names is
        // reported once.
        QVERIFY(::link(QFile::encodeName(m_dir.filePath(QStringLiteral("ours.tsx"))).constData(),
                       QFile::encodeName(m_dir.filePath(QStringLiteral("hard-ours.tsx"))).constData())
                == 0);
        // Distinct tilesets of almost 1 MiB each (a comment makes them long): one more than the
        // budget of one map's tilesets holds.
        const QByteArray padded =
            QString::fromLatin1(kTsx).arg(QStringLiteral("zunk-plain"), QString::fromLatin1(kMarker)).toUtf8() + "<!--"
            + QByteArray((1 << 20) - 4096, ' ') + "-->\n";
        // Seventeen files, numbered 0 to 16, each with 1044480 blanks. Sixteen of them hold
        // 16711680 bytes of blanks, which leaves 65536 bytes under 16 MiB for their markup. The
        // seventeenth goes over, so the message names big/16.tsx.
        for (int i = 0; i <= 16; ++i)
            WriteFile(QStringLiteral("big/%1.tsx").arg(i), padded);
    }

    // Each row gives a file name, its bytes, a regular expression for the whole message and the
    // text found at the reported place. The expression may match anywhere unless it is anchored,
    // so brackets and parentheses in messages are escaped. An empty token means that the place is
    // not checked.
    void refused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message"); // a regular expression
        QTest::addColumn<QString>("token");   // what the error's line and column point at, if given

        const Level level = SeededLevel(5, 99);
        const std::vector<quint32> gids = GidsOf(level);
        // Works on a copy, so one row's fault does not reach the next. with(3, 7, 0) changes entry
        // 3 * 28 + 7 = 91 and leaves the other 671 cells good.
        const auto with = [&](int row, int column, quint32 gid) {
            auto changed = gids;
            changed[static_cast<std::size_t>(row * kColumns + column)] = gid;
            return changed;
        };
        const auto tmx = [&](const QString& data) {
            return Tmx(OurTileset() + QLatin1Char('\n') + Layer("level", data)).toUtf8();
        };
        const auto tmj = [&](const QString& members) { return Tmj(TmjLayer("level", members)).toUtf8(); };
        const QByteArray raw = Le32(gids);
        // 16 MiB of zeros, over 6000 times the 2688 bytes a level needs, shrink to a small layer
        // text. Reading it must stop at the limit rather than inflate the whole.
        const QByteArray bomb(16 << 20, '\0');

        // The map as a whole.
        QTest::newRow("malformed XML") << "a.tmx" << tmx(TmxCsvData(gids)).replace("</layer>", "") << "malformed XML"
                                       << "";
        // Entities that expand tenfold per level: Qt's limit stops them long before memory runs out.
        QByteArray laughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE map [\n <!ENTITY e0 \"aaaaaaaaaa\">\n";
        for (int depth = 1; depth < 10; ++depth)
            laughs += " <!ENTITY e" + QByteArray::number(depth) + " \""
                      + QByteArray("&e" + QByteArray::number(depth - 1) + ";").repeated(10) + "\">\n";
        laughs += "]>\n<map width=\"28\" height=\"24\" infinite=\"0\">\n <properties><property name=\"x\" "
                  "value=\"&e9;\"/></properties>\n"
                  + (OurTileset() + Layer("level", TmxCsvData(gids))).toUtf8() + "\n</map>\n";
        QTest::newRow("entity expansion") << "a.tmx" << laughs << "^a.tmx:2:1: a document type declaration"
                                          << "<!DOCTYPE";
        QTest::newRow("not a map") << "a.tmx" << QByteArray("<tileset name=\"x\"/>")
                                   << "not a Tiled map: the root element is <tileset>"
                                   << "<tileset";
        // Either message will do, since an empty file has neither a root element nor valid XML.
        // There is no place to check.
        QTest::newRow("empty file") << "a.tmx" << QByteArray() << "not a Tiled map|malformed XML"
                                    << "";
        // A level-crc32 that says nothing readable is a guard lost: refused, not passed over.
        QTest::newRow("level-crc32 not a CRC32")
            << "a.tmx"
            << Tmx(QStringLiteral(" <properties>\n  <property name=\"level\" type=\"int\" value=\"5\"/>\n  "
                                  "<property name=\"level-crc32\" value=\"1A2B3C\"/>\n </properties>\n")
                   + OurTileset() + Layer("level", TmxCsvData(gids)))
                   .toUtf8()
            << "a.tmx:5:3: the map property level-crc32 '1A2B3C' is not a CRC32 \\(8 hexadecimal digits\\)"
            << "<property name=\"level-crc32\"";
        // The digits alone do not make it valid: the value is a JSON number, not text. The place
        // is the value itself, where the TMX row above points at the <property> element.
        QTest::newRow("level-crc32 a number in JSON") << "a.tmj"
                                                      << Tmj(TmjLayer("level", "\"data\":" + JsonGids(gids)),
                                                             QStringLiteral(R"({"firstgid":1,"source":"ours.tsj"})"),
                                                             QStringLiteral(R"("width":28,"height":24,"infinite":false,
 "properties":[{"name":"level-crc32","type":"int","value":123}])"))
                                                             .toUtf8()
                                                      << "a.tmj:\\d+:\\d+: the map property level-crc32 '123' is not"
                                                      << "123";
        // A base an import would merge against that is not the level as exported: refused at its place.
        const auto tmxBase = [&](const QString& base, bool withCrc = true) {
            return Tmx(QStringLiteral(" <properties>\n  <property name=\"level\" type=\"int\" value=\"5\"/>\n")
                       + (withCrc ? QStringLiteral("  <property name=\"level-crc32\" value=\"%1\"/>\n")
                                        .arg(LevelOrigin::Crc32Text(LevelOrigin::Crc32Of(level)))
                                  : QString())
                       + QStringLiteral("  <property name=\"level-base\" value=\"%1\"/>\n </properties>\n").arg(base)
                       + OurTileset() + Layer("level", TmxCsvData(gids)))
                .toUtf8();
        };
        const QString base = LevelOrigin::BaseText(level);
        // The base holds one hexadecimal digit per cell, 672 in all. Taking one off or adding one
        // must be told with the count found.
        QTest::newRow("level-base a digit short") << "a.tmx" << tmxBase(base.chopped(1))
                                                  << "a.tmx:6:3: the map property level-base: 671 digits; it holds "
                                                     "one per cell, 672"
                                                  << "<property name=\"level-base\"";
        QTest::newRow("level-base a digit long")
            << "a.tmx" << tmxBase(base + QLatin1Char('0')) << "a.tmx:6:3: the map property level-base: 673 digits"
            << "";
        // Position 30 counts from 0, so the message says digit 31. Cell 30 is row 1, column 2,
        // because 30 = 28 + 2.
        QTest::newRow("level-base not hexadecimal")
            << "a.tmx" << tmxBase(QString(base).replace(30, 1, QLatin1Char('x')))
            << "a.tmx:6:3: the map property level-base: 'x' \\(digit 31: row 1, column 2\\) is not a hexadecimal "
               "digit"
            << "";
        QTest::newRow("level-base without its level-crc32")
            << "a.tmx" << tmxBase(base, false)
            << "a.tmx:5:3: the map property level-base needs the property level-crc32 it is checked against"
            << "";
        // Only the first digit changes, and to another valid one, so length and digits pass and
        // nothing but the comparison with the CRC can find it. A hexadecimal digit that was 0
        // becomes 1, any other becomes 0.
        QString lie = base;
        lie[0] = lie[0] == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');
        QTest::newRow("level-base that lies, JSON")
            << "a.tmj"
            << Tmj(TmjLayer("level", "\"data\":" + JsonGids(gids)),
                   QStringLiteral(R"({"firstgid":1,"source":"ours.tsj"})"),
                   QStringLiteral(R"("width":28,"height":24,"infinite":false,
 "properties":[{"name":"level-crc32","type":"string","value":"%1"},
  {"name":"level-base","type":"string","value":"%2"}])")
                       .arg(LevelOrigin::Crc32Text(LevelOrigin::Crc32Of(level)), lie))
                   .toUtf8()
            << "a.tmj:\\d+:\\d+: the level-base does not match the level-crc32 beside it \\(its CRC32 is [0-9A-F]{8}, "
               "not [0-9A-F]{8}\\): the record of the level as exported is damaged"
            << "\"" + lie.left(20);
        QTest::newRow("infinite")
            << "a.tmx"
            << Tmx(OurTileset() + Layer("level", TmxCsvData(gids)), R"(width="28" height="24" infinite="1")").toUtf8()
            << "the map is infinite"
            << "<map ";
        // Only the map's own size is wrong here; the layer still says 28 x 24 and holds 672
        // values.
        QTest::newRow("27 x 24")
            << "a.tmx"
            << Tmx(OurTileset() + Layer("level", TmxCsvData(gids)), R"(width="27" height="24" infinite="0")").toUtf8()
            << "the map is 27 x 24 tiles; a level is 28 x 24"
            << "<map ";
        QTest::newRow("28 x 25")
            << "a.tmx"
            << Tmx(OurTileset() + Layer("level", TmxCsvData(gids)), R"(width="28" height="25" infinite="0")").toUtf8()
            << "the map is 28 x 25 tiles"
            << "";
        QTest::newRow("layer 20 x 24")
            << "a.tmx" << tmx(TmxCsvData(gids)).replace(R"(name="level" width="28")", R"(name="level" width="20")")
            << "layer 'level' is 20 x 24 tiles"
            << "<layer ";
        QTest::newRow("no tile layer") << "a.tmx"
                                       << Tmx(OurTileset() + R"( <objectgroup id="2" name="things"/>)").toUtf8()
                                       << "the map has no tile layer"
                                       << "<map ";
        // With several tile layers the name decides which is the level. A single one is taken
        // whatever it is called, as a row of accepted_data shows.
        QTest::newRow("two layers, none named level")
            << "a.tmx" << Tmx(OurTileset() + Layer("a", TmxCsvData(gids)) + Layer("b", TmxCsvData(gids))).toUtf8()
            << "the map has 2 tile layers and none is named 'level'"
            << "<map ";
        QTest::newRow("two layers named level")
            << "a.tmx"
            << Tmx(OurTileset() + Layer("level", TmxCsvData(gids)) + Layer("level", TmxCsvData(gids))).toUtf8()
            << "2 tile layers named 'level'"
            << "";
        QTest::newRow("layer without data")
            << "a.tmx" << Tmx(OurTileset() + R"( <layer id="1" name="level" width="28" height="24"/>)").toUtf8()
            << "layer 'level' has no data"
            << "<layer ";

        // Cells, in CSV: the place is the value's own line and column.
        QTest::newRow("empty cell") << "a.tmx" << tmx(TmxCsvData(with(3, 7, 0))) << "row 3, column 7: the cell is empty"
                                    << ",0,";
        // (What each flip says is told in flipsDecoded.)
        QTest::newRow("flipped horizontally")
            << "a.tmx" << tmx(TmxCsvData(with(5, 2, 0x80000003u)))
            << "row 5, column 2: tile 2 is flipped horizontally \\(Tiled's X\\); .*paint tile 2 there again"
            << ",2147483651,";
        // 1073741825 is the flag 0x40000000 plus gid 1, so the tile told is 0. It is the first
        // value on its line, which is why the token has no comma before it.
        QTest::newRow("flipped vertically")
            << "a.tmx" << tmx(TmxCsvData(with(0, 0, 0x40000001u))) << "row 0, column 0: tile 0 is flipped vertically"
            << "1073741825,";
        // The last cell of the level: 23 * 28 + 27 = 671. A line end and no comma follows its
        // value, so the token ends with one.
        QTest::newRow("flipped diagonally") << "a.tmx" << tmx(TmxCsvData(with(23, 27, 0x20000001u)))
                                            << "row 23, column 27: tile 0 is flipped across its diagonal"
                                            << ",536870913\n";
        // 268435458 is 0x10000000 plus 2. That bit is a flag too and must be taken off like the
        // other three, or the cell would be told as a huge gid.
        QTest::newRow("rotated 120") << "a.tmx" << tmx(TmxCsvData(with(10, 10, 0x10000002u)))
                                     << "row 10, column 10: tile 1 is rotated 120"
                                     << ",268435458,";
        // Without its flag the gid is 5, which falls in the foreign set that covers 1 to 16, as
        // tile 5 - 1 = 4. The wrong tileset is told first and the flip is added to it.
        QTest::newRow("flipped, of another tileset")
            << "a.tmx"
            << Tmx(R"( <tileset firstgid="1" source="foreign.tsx"/>)" + OurTileset(17)
                   + Layer("level", TmxCsvData(with(0, 0, 0x80000005u))))
                   .toUtf8()
            << "row 0, column 0: gid 5 is tile 4 of tileset 'terrain', which is not ZUNK's tile code set, and the "
               "tile is flipped horizontally"
            << "";
        // Nothing but a flip bit: once it is removed the gid is 0, so the cell is told as empty
        // and not as a flipped tile.
        QTest::newRow("flipped empty cell")
            << "a.tmx" << tmx(TmxCsvData(with(3, 7, 0x80000000u))) << "row 3, column 7: the cell is empty"
            << ",2147483648,";
        // Gid 17 with a firstgid of 1 is tile id 16, one past the last code. No later tileset
        // claims the number, so it is counted to 'zunk-plain' and refused by its range.
        QTest::newRow("tile id 16")
            << "a.tmx" << tmx(TmxCsvData(with(2, 3, 17)))
            << "row 2, column 3: gid 17 is tile id 16 of 'zunk-plain'; tile codes go from 0 to 15"
            << ",17,";
        // The level's gids 1 to 16 all lie in the foreign set here, so the first cell is already
        // wrong and is the one told, before the 200 at row 4, column 4.
        QTest::newRow("foreign tileset")
            << "a.tmx"
            << Tmx(R"( <tileset firstgid="1" source="foreign.tsx"/>)" + OurTileset(17)
                   + Layer("level", TmxCsvData(with(4, 4, 200))))
                   .toUtf8()
            << "row 0, column 0: gid \\d+ is tile \\d+ of tileset 'terrain', which is not ZUNK's tile code set"
            << "";
        // The only tileset starts at 10, so gids 1 to 9 lie below every firstgid. Row 0, column 0
        // holds gid 1 and is told first.
        QTest::newRow("gid in no tileset")
            << "a.tmx" << Tmx(OurTileset(10) + Layer("level", TmxCsvData(with(1, 1, 9)))).toUtf8()
            << "row 0, column 0: gid \\d+ belongs to no tileset"
            << "";
        QTest::newRow("csv letter") << "a.tmx"
                                    << tmx(TmxCsvData(gids).replace(QStringLiteral("<data encoding=\"csv\">\n")
                                                                        + QString::number(gids[0]),
                                                                    QStringLiteral("<data encoding=\"csv\">\nx")))
                                    << "'x' is not a tile number"
                                    << "x,";
        // 4294967296 is 2 to the 32nd, one more than 32 bits hold. A gid of 0 is put in first
        // because no other cell has it, so the replacement hits just that one.
        QTest::newRow("csv above 32 bits") << "a.tmx" << tmx(TmxCsvData(with(1, 1, 0)).replace(",0,", ",4294967296,"))
                                           << "'4294967296' is not a tile number"
                                           << ",4294967296,";
        QTest::newRow("csv 671 cells") << "a.tmx" << tmx(TmxCsvData(std::vector<quint32>(gids.begin(), gids.end() - 1)))
                                       << "the layer has 671 cells, a level has 672"
                                       << "";
        QTest::newRow("csv 673 cells") << "a.tmx" << tmx(TmxCsvData([&] {
            auto more = gids;
            more.push_back(1);
            return more;
        }())) << "the layer has more than 672 cells"
                                       << "";
        // The replacement doubles each comma in the data, and the first one is told.
        QTest::newRow("csv double comma")
            << "a.tmx" << tmx(TmxCsvData(gids).replace(QStringLiteral(","), QStringLiteral(",,")))
            << "a comma with no value before it"
            << ",";
        // Setting column 1 to gid 1 makes sure that ",1," occurs in row 0. Two numbers with only a
        // blank between them must not be joined or read as one cell.
        QTest::newRow("csv missing comma")
            << "a.tmx" << tmx(TmxCsvData(with(0, 1, 1)).replace(QStringLiteral(",1,"), QStringLiteral(",1 1,")))
            << "a comma is missing after '1'"
            << "";
        QTest::newRow("unknown encoding")
            << "a.tmx" << tmx(R"(<data encoding="hex">00</data>)") << "unknown layer encoding 'hex'"
            << "<data encoding=\"hex\"";
        // Tiled writes chunks for infinite maps. This map says it is not infinite, so the refusal
        // has to come from the layer's data.
        QTest::newRow("chunks")
            << "a.tmx" << tmx(R"(<data encoding="csv"><chunk x="0" y="0" width="16" height="16">1</chunk></data>)")
            << "in chunks"
            << "<chunk ";

        // Cells in the old per-tile XML form: the place is the <tile> element.
        const auto xmlTiles = [](const std::vector<quint32>& list, int bad = -1, const QString& badGid = {}) {
            // Writes one <tile> per gid. The entry numbered `bad` gets the text badGid instead,
            // which need not be a number; the default of -1 changes none.
            QString data = QStringLiteral("<data>\n");
            for (std::size_t i = 0; i < list.size(); ++i)
                data += static_cast<int>(i) == bad ? QStringLiteral("   <tile gid=\"%1\"/>\n").arg(badGid)
                                                   : QStringLiteral("   <tile gid=\"%1\"/>\n").arg(list[i]);
            return data + QStringLiteral("  </data>");
        };
        // Entry 30 is row 1, column 2. 2147483649 is the horizontal flip bit plus gid 1, hence
        // tile 0.
        QTest::newRow("xml flipped") << "a.tmx" << tmx(xmlTiles(gids, 30, QStringLiteral("2147483649")))
                                     << "row 1, column 2: tile 0 is flipped"
                                     << "<tile gid=\"2147483649\"";
        // A <tile> without a gid is read as an empty cell. Each tile equal to the first one is
        // replaced, and the one at row 0, column 0 is told.
        QTest::newRow("xml empty tile") << "a.tmx"
                                        << tmx(xmlTiles(gids).replace(QStringLiteral("<tile gid=\"%1\"/>").arg(gids[0]),
                                                                      QStringLiteral("<tile/>")))
                                        << "row 0, column 0: the cell is empty"
                                        << "<tile/>";
        QTest::newRow("xml not a number")
            << "a.tmx" << tmx(xmlTiles(gids, 3, QStringLiteral("three"))) << "'three' is not a tile number"
            << "<tile gid=\"three\"";
        // The place is <data>, for a tile that is missing has no element of its own to point at.
        QTest::newRow("xml 671 tiles") << "a.tmx" << tmx(xmlTiles(std::vector<quint32>(gids.begin(), gids.end() - 1)))
                                       << "the layer has 671 cells"
                                       << "<data>";
        QTest::newRow("xml 673 tiles") << "a.tmx" << tmx(xmlTiles([&] {
            auto more = gids;
            more.push_back(1);
            return more;
        }())) << "more than 672 cells"
                                       << "";

        // Base64 and its compressions: exactly 2688 bytes, and a bomb stops at the limit.
        QTest::newRow("base64 short") << "a.tmx" << tmx(TmxBase64Data(raw.left(2684), {}))
                                      << "2684 bytes, less than the 2688"
                                      << "<data encoding=\"base64\"";
        // Four bytes too many are exactly one more cell, so the data still divides evenly into
        // gids. Only the fixed length of 2688 finds it.
        QTest::newRow("base64 long") << "a.tmx" << tmx(TmxBase64Data(raw + "1234", {}))
                                     << "2692 bytes, more than the 2688"
                                     << "";
        // With empty data the helper leaves a line of three blanks, which is swapped for
        // characters that the base64 alphabet does not have.
        QTest::newRow("not base64") << "a.tmx"
                                    << tmx(TmxBase64Data({}, {}).replace(QStringLiteral("\n   \n"),
                                                                         QStringLiteral("@@@@")))
                                    << "not base64"
                                    << "";
        QTest::newRow("zlib short") << "a.tmx" << tmx(TmxBase64Data(Zlib(raw.left(2000)), "zlib")) << "2000 bytes, less"
                                    << "";
        QTest::newRow("zlib bomb") << "a.tmx" << tmx(TmxBase64Data(Zlib(bomb), "zlib"))
                                   << "zlib layer data inflates to more than 2688 bytes"
                                   << "<data encoding=\"base64\" compression=\"zlib\"";
        // The two header bytes are real, so the stream is recognised as zlib. Each following byte
        // 7 has its three lowest bits set, which deflate reads as a last block of the reserved
        // type, so inflating fails at once.
        QTest::newRow("zlib damaged") << "a.tmx"
                                      << tmx(TmxBase64Data(Zlib(raw).left(2) + QByteArray(40, '\x07'), "zlib"))
                                      << "zlib layer data is damaged"
                                      << "";
        // What is there is valid so far and simply stops. This has its own message, apart from
        // damaged data.
        QTest::newRow("zlib cut short") << "a.tmx" << tmx(TmxBase64Data(Zlib(raw).left(20), "zlib"))
                                        << "zlib layer data ends too soon"
                                        << "";
        // The cells are complete, but three bytes follow the end of the stream. They are refused
        // and counted instead of being passed over.
        QTest::newRow("zlib trailing bytes")
            << "a.tmx" << tmx(TmxBase64Data(Zlib(raw) + "xyz", "zlib")) << "has 3 bytes after its end"
            << "";
        // Good zlib data under the wrong name: the two formats have different headers, and the
        // attribute decides which one is expected.
        QTest::newRow("zlib given as gzip")
            << "a.tmx" << tmx(TmxBase64Data(Zlib(raw), "gzip")) << "gzip layer data is damaged"
            << "";
        // The helpers above make no gzip data, so this fixture comes from the program's own
        // compressor.
        QTest::newRow("gzip bomb") << "a.tmx"
                                   << tmx(TmxBase64Data(LayerCompressor::Compress(bomb, TiledLayerEncoding::Gzip),
                                                        "gzip"))
                                   << "gzip layer data inflates to more than 2688 bytes"
                                   << "";
        QTest::newRow("zstd bomb, small window") << "a.tmx" << tmx(TmxBase64Data(ZstdSmallWindow(bomb), "zstd"))
                                                 << "zstd layer data inflates to more than 2688 bytes"
                                                 << "";
        // zstd's highest levels, and a streaming encoder's, ask for windows of up to 8 MiB.
        QTest::newRow("zstd bomb, large window")
            << "a.tmx" << tmx(TmxBase64Data(Zstd(bomb), "zstd")) << "zstd layer data inflates to more than 2688 bytes"
            << "<data encoding=\"base64\" compression=\"zstd\"";
        // Eight MiB is the largest window the reader takes. This frame must get past the window
        // check and be stopped by the size of its output.
        const QByteArray window8 = ZstdStreamed(bomb, 19);
        QCOMPARE(ZstdWindow(window8), 8ull << 20);
        QTest::newRow("zstd bomb, streamed, 8 MiB window")
            << "a.tmx" << tmx(TmxBase64Data(window8, "zstd")) << "zstd layer data inflates to more than 2688 bytes"
            << "<data encoding=\"base64\" compression=\"zstd\"";
        // The cells themselves are good here: raw is a complete level. A windowLog of 24 asks for
        // 16 MiB, so the window is the only reason to refuse it.
        const QByteArray window16 = ZstdStreamed(raw, 3, 24);
        QCOMPARE(ZstdWindow(window16), 16ull << 20);
        QTest::newRow("zstd, 16 MiB window")
            << "a.tmx" << tmx(TmxBase64Data(window16, "zstd")) << "zstd layer data asks for a window of more than 8 MiB"
            << "<data encoding=\"base64\" compression=\"zstd\"";
        // Twelve bytes may end inside the header or inside a block, and zstd may call that damaged
        // or incomplete, so the row takes either message.
        QTest::newRow("zstd cut short") << "a.tmx" << tmx(TmxBase64Data(Zstd(raw).left(12), "zstd"))
                                        << "zstd layer data (is damaged|ends too soon)"
                                        << "";
        QTest::newRow("zstd long") << "a.tmx" << tmx(TmxBase64Data(Zstd(raw + "1234"), "zstd"))
                                   << "inflates to more than 2688"
                                   << "";
        QTest::newRow("unknown compression")
            << "a.tmx" << tmx(TmxBase64Data(raw, "lzma")) << "unknown compression 'lzma'"
            << "";

        // Tilesets.
        QTest::newRow("tileset missing")
            << "a.tmx"
            << Tmx(R"( <tileset firstgid="1" source="missing.tsx"/>)" + Layer("level", TmxCsvData(gids))).toUtf8()
            << "^missing.tsx: the tileset cannot be read"
            << "";
        // A fault in a tileset file is told with that file's name and line, not the map's, because
        // that is where it must be mended.
        QTest::newRow("tileset malformed")
            << "a.tmx"
            << Tmx(R"( <tileset firstgid="1" source="bad.tsx"/>)" + Layer("level", TmxCsvData(gids))).toUtf8()
            << "^bad.tsx:2:\\d+: malformed XML"
            << "";
        // Without a firstgid no gid can be matched to a tile, even though the tileset itself is a
        // good one.
        QTest::newRow("no firstgid")
            << "a.tmx" << Tmx(R"( <tileset source="ours.tsx"/>)" + Layer("level", TmxCsvData(gids))).toUtf8()
            << "no valid firstgid"
            << "<tileset source";
        QTest::newRow("embedded foreign tileset")
            << "a.tmx"
            << Tmx(R"( <tileset firstgid="1" name="mine" tilecount="16"/>)" + Layer("level", TmxCsvData(gids))).toUtf8()
            << "tileset 'mine', which is not ZUNK's"
            << "";

        // The same refusals in JSON; places after parsing are paths in the file.
        QTest::newRow("json malformed") << "a.tmj" << tmj("\"data\":" + JsonGids(gids)).left(300)
                                        << "^a.tmj:\\d+:\\d+: malformed JSON"
                                        << "";
        QTest::newRow("json not an object")
            << "a.tmj" << QByteArray("[1, 2]") << "malformed JSON: the file is not one JSON object"
            << "";
        QTest::newRow("json not a map") << "a.tmj" << QByteArray(R"({"type":"tileset"})")
                                        << "not a Tiled map: its type is 'tileset'"
                                        << "\"tileset\"";
        // In JSON the place is that of the offending value, so the token is the word true and not
        // the start of the map as in TMX.
        QTest::newRow("json infinite") << "a.tmj"
                                       << Tmj(TmjLayer("level", "\"data\":" + JsonGids(gids)),
                                              R"({"firstgid":1,"source":"ours.tsj"})",
                                              R"("width":28,"height":24,"infinite":true)")
                                              .toUtf8()
                                       << "the map is infinite"
                                       << "true";
        QTest::newRow("json 28 x 23") << "a.tmj"
                                      << Tmj(TmjLayer("level", "\"data\":" + JsonGids(gids)),
                                             R"({"firstgid":1,"source":"ours.tsj"})",
                                             R"("width":28,"height":23,"infinite":false)")
                                             .toUtf8()
                                      << "the map is 28 x 23 tiles"
                                      << "23";
        // The place is the "layers" array. There is no layer to point at, but the key is there.
        QTest::newRow("json no tile layer")
            << "a.tmj" << Tmj(R"({"type":"objectgroup","name":"o","objects":[]})").toUtf8()
            << "the map has no tile layer"
            << "[";
        QTest::newRow("json none named level")
            << "a.tmj"
            << Tmj(TmjLayer("a", "\"data\":" + JsonGids(gids)) + "," + TmjLayer("b", "\"data\":" + JsonGids(gids)))
                   .toUtf8()
            << "2 tile layers and none is named 'level'"
            << "[";
        QTest::newRow("json empty cell") << "a.tmj" << tmj("\"data\":" + JsonGids(with(3, 7, 0)))
                                         << "^a.tmj:3:\\d+: layers\\[0\\] 'level': row 3, column 7: the cell is empty"
                                         << "0,";
        // The flag is read from the JSON number as well: 2147483649 is the horizontal bit plus gid
        // 1, in the last column of row 0.
        QTest::newRow("json flipped") << "a.tmj" << tmj("\"data\":" + JsonGids(with(0, 27, 0x80000001u)))
                                      << "row 0, column 27: tile 0 is flipped horizontally"
                                      << "2147483649";
        QTest::newRow("json tile id 16") << "a.tmj" << tmj("\"data\":" + JsonGids(with(9, 9, 17)))
                                         << "row 9, column 9: gid 17 is tile id 16"
                                         << "17,";
        // The number is right but quoted. A string is not taken for a gid, even if its text could
        // be read as one.
        QTest::newRow("json string gid")
            << "a.tmj"
            << tmj("\"data\":" + JsonGids(with(0, 0, 1)).replace(QStringLiteral("[1,"), QStringLiteral("[\"1\",")))
            << "row 0, column 0: not a tile number"
            << "\"1\"";
        // Putting gid 1 at column 3 makes it the first ",1," in the data, since the 1 at column 0
        // follows a bracket. A fraction must be refused and not rounded to a tile.
        QTest::newRow("json fraction")
            << "a.tmj"
            << tmj("\"data\":" + JsonGids(with(0, 3, 1)).replace(QStringLiteral(",1,"), QStringLiteral(",1.5,")))
            << "row 0, column 3: not a tile number"
            << "1.5";
        QTest::newRow("json 671 cells") << "a.tmj"
                                        << tmj("\"data\":"
                                               + JsonGids(std::vector<quint32>(gids.begin() + 1, gids.end())))
                                        << "the layer has 671 cells"
                                        << "[";
        // The place is the data string, not a cell, since nothing of it was read as gids. The
        // token is how base64 shows the first bytes of a zlib header at level 9.
        QTest::newRow("json zlib bomb") << "a.tmj"
                                        << tmj(QStringLiteral(
                                                   "\"encoding\":\"base64\",\"compression\":\"zlib\",\"data\":\"%1\"")
                                                   .arg(QString::fromLatin1(Zlib(bomb).toBase64())))
                                        << "inflates to more than 2688 bytes"
                                        << "\"eN";
        QTest::newRow("json base64 not a string")
            << "a.tmj" << tmj("\"encoding\":\"base64\",\"data\":" + JsonGids(gids)) << "base64 data must be a string"
            << "[";
        QTest::newRow("json unknown encoding")
            << "a.tmj" << tmj("\"encoding\":\"hex\",\"data\":\"00\"") << "unknown layer encoding 'hex'"
            << "\"hex\"";
        QTest::newRow("json chunks") << "a.tmj" << tmj("\"chunks\":[]") << "in chunks"
                                     << "[]";
        QTest::newRow("json foreign tileset")
            << "a.tmj"
            << Tmj(TmjLayer("level", "\"data\":" + JsonGids(gids)), R"({"firstgid":1,"name":"terrain","tilecount":64})")
                   .toUtf8()
            << "tileset 'terrain', which is not ZUNK's"
            << "";
        QTest::newRow("json tileset missing")
            << "a.tmj"
            << Tmj(TmjLayer("level", "\"data\":" + JsonGids(gids)), R"({"firstgid":1,"source":"gone.tsj"})").toUtf8()
            << "^gone.tsj: the tileset cannot be read"
            << "";
        // The message names the tileset file and then, in parentheses, the map and the place in it
        // that named the file.
        QTest::newRow("json tileset malformed")
            << "a.tmj"
            << Tmj(TmjLayer("level", "\"data\":" + JsonGids(gids)), R"({"firstgid":1,"source":"bad.tsj"})").toUtf8()
            << "^bad.tsj: malformed JSON: [^:]* \\(a\\.tmj:2:\\d+ names it\\)$"
            << "";

        // Sizes that are no numbers, and a key given twice: the last is the one read, and the place.
        QTest::newRow("json width a string")
            << "a.tmj"
            << Tmj(TmjLayer("level", "\"data\":" + JsonGids(gids)), R"({"firstgid":1,"source":"ours.tsj"})",
                   R"("width":"28","height":24,"infinite":false)")
                   .toUtf8()
            << "^a.tmj:1:\\d+: the map's width is not a whole number$"
            << "\"28\"";
        // A negative number is still a whole number, so it is told as a wrong size and not as a
        // wrong type.
        QTest::newRow("json width negative")
            << "a.tmj"
            << Tmj(TmjLayer("level", "\"data\":" + JsonGids(gids)), R"({"firstgid":1,"source":"ours.tsj"})",
                   R"("width":-28,"height":24,"infinite":false)")
                   .toUtf8()
            << "the map is -28 x 24 tiles"
            << "-28";
        // The third argument replaces the usual members, so "height" is gone. A missing member has
        // no place of its own; the document's opening brace stands for it.
        QTest::newRow("json height missing") << "a.tmj"
                                             << Tmj(TmjLayer("level", "\"data\":" + JsonGids(gids)),
                                                    R"({"firstgid":1,"source":"ours.tsj"})", R"("width":28)")
                                                    .toUtf8()
                                             << "the map's height is missing"
                                             << "{";
        // The replacement is made in the layer's text before it is put into the map, so the map's
        // own width stays a number.
        QTest::newRow("json layer width a string")
            << "a.tmj"
            << Tmj(TmjLayer("level", "\"data\":" + JsonGids(gids)).replace("\"width\":28", "\"width\":\"20\"")).toUtf8()
            << "layers\\[0\\] 'level': the layer's width is not a whole number"
            << "\"20\"";
        // The parser keeps the last of two equal keys, so 25 is the height in force. The place
        // must be that of the 25 too, and not of the harmless 24 before it.
        QTest::newRow("json key twice, the last wrong")
            << "a.tmj"
            << Tmj(TmjLayer("level", "\"data\":" + JsonGids(gids)), R"({"firstgid":1,"source":"ours.tsj"})",
                   R"("width":28,"height":24,"infinite":false,"height":25)")
                   .toUtf8()
            << "the map is 28 x 25 tiles"
            << "25";
        QTest::newRow("json source not a string")
            << "a.tmj" << Tmj(TmjLayer("level", "\"data\":" + JsonGids(gids)), R"({"firstgid":1,"source":7})").toUtf8()
            << "tilesets\\[0\\]: the source is not a string"
            << "7";
        // The same tileset file is named each time, so it is the number of entries that is
        // bounded, not the number of files. Index 1024 is the 1025th.
        QTest::newRow("json 1025 tilesets")
            << "a.tmj"
            << Tmj(TmjLayer("level", "\"data\":" + JsonGids(gids)),
                   QStringList(1025, QStringLiteral(R"({"firstgid":1,"source":"ours.tsj"})")).join(QLatin1Char(',')))
                   .toUtf8()
            << "tilesets\\[1024\\]: the map names more than 1024 tilesets"
            << "{\"firstgid\":1,";

        // Control characters a map quotes are escaped; none reaches a terminal.
        QTest::newRow("json tileset source with ESC and BEL")
            << "a.tmj"
            << Tmj(TmjLayer("level", "\"data\":" + JsonGids(gids)),
                   "{\"firstgid\":1,\"source\":\"\\u001b]0;title\\u0007.tsj\"}")
                   .toUtf8()
            << "^\\\\x1B\\]0;title\\\\x07\\.tsj: the tileset cannot be read: no such file \\(a\\.tmj:2:\\d+ names "
               "it\\)$"
            << "";
        // A JSON string may hold what no file name can: a lone surrogate is refused as a name
        // from the command line that is not valid is, a pair is one character.
        const auto jsonSource = [&](const char* name) {
            // The name goes into the JSON text unchanged. A backslash doubled in C++ therefore
            // reaches the parser as a JSON escape, and the odd character exists only after
            // parsing.
            return Tmj(TmjLayer("level", "\"data\":" + JsonGids(gids)),
                       QStringLiteral("{\"firstgid\":1,\"source\":\"%1\"}").arg(QLatin1String(name)))
                .toUtf8();
        };
        const QString notValid = QStringLiteral(
            ": the name is not valid in the system's encoding of file names \\(UTF-8\\): it holds a lone surrogate, "
            "so zunk-cli cannot be sure to reach this very file; rename it \\(a\\.tmj:2:\\d+ names it\\)$");
        QTest::newRow("json source with a lone high surrogate")
            << "a.tmj" << jsonSource("x\\ud800.tsj") << "^x\\\\uD800\\.tsj" + notValid << "";
        QTest::newRow("json source with a lone low surrogate")
            << "a.tmj" << jsonSource("maps/\\udc00x.tsj") << "^maps/\\\\uDC00x\\.tsj" + notValid << "";
        // The two halves make one valid character, so the name is accepted and looked up. The
        // refusal is then the ordinary one for a file that does not exist, with the character
        // shown as it is.
        QTest::newRow("json source with a surrogate pair")
            << "a.tmj" << jsonSource("x\\ud83d\\ude00.tsj")
            << QStringLiteral("^x\U0001F600\\.tsj: the tileset cannot be read: no such file") << "";
        QTest::newRow("json tileset name with ESC")
            << "a.tmj"
            << Tmj(TmjLayer("level", "\"data\":" + JsonGids(gids)),
                   "{\"firstgid\":1,\"name\":\"\\u001b[2J\\u009b1m\",\"tilecount\":64}")
                   .toUtf8()
            << "tileset '\\\\x1B\\[2J\\\\x9B1m', which is not ZUNK's"
            << "";
        // The name holds a control sequence character and a line break, and the width is wrong, so
        // that the name is quoted. Both must appear as escapes, which keeps the message on one
        // line.
        QTest::newRow("json layer name, CSI and a line break")
            << "a.tmj"
            << Tmj(TmjLayer("level\\u009b2J\\n", "\"data\":" + JsonGids(gids)).replace("\"width\":28", "\"width\":20"))
                   .toUtf8()
            << "layers\\[0\\] 'level\\\\x9B2J\\\\n' is 20 x 24 tiles"
            << "{\"type\":\"tilelayer\"";
        QTest::newRow("json layer encoding with ESC") << "a.tmj" << tmj("\"encoding\":\"\\u001b[31m\",\"data\":\"00\"")
                                                      << "unknown layer encoding '\\\\x1B\\[31m'"
                                                      << "\"\\u001b";
        QTest::newRow("json map type with DEL")
            << "a.tmj" << QByteArray("{\"type\":\"\\u007fmap\"}") << "its type is '\\\\x7Fmap'"
            << "\"\\u007f";

        // XML names with C1 controls, which XML allows.
        QTest::newRow("tmx layer name with CSI")
            << "a.tmx"
            << Tmx(OurTileset() + Layer("lev\u009b2Jel", TmxCsvData(gids)).replace(R"(width="28")", R"(width="20")"))
                   .toUtf8()
            << "layer 'lev\\\\x9B2Jel' is 20 x 24"
            << "<layer ";
        // The bytes C2 9B are one control character in UTF-8. The literal is split after them
        // because the digits 31 would otherwise be read as part of the hexadecimal escape.
        QTest::newRow("tmx layer encoding with CSI") << "a.tmx"
                                                     << tmx("<data encoding=\"\xC2\x9B"
                                                            "31m\">00</data>")
                                                     << "unknown layer encoding '\\\\x9B31m'"
                                                     << "<data encoding=";

        // What a tileset source may name: only a regular file is read, and nothing of a file
        // that is not a tileset is quoted.
        const auto source = [&](const QString& name) {
            return Tmx(QStringLiteral(R"( <tileset firstgid="1" source="%1"/>)").arg(name)
                       + Layer("level", TmxCsvData(gids)))
                .toUtf8();
        };
        QTest::newRow("tileset a folder")
            << "a.tmx" << source("folder.tsx")
            << "^folder.tsx: the tileset cannot be read: it is a folder, not a file \\(a\\.tmx:3:2 names it\\)$"
            << "";
        // The device never reports an end, so it must be refused for what it is before its
        // contents are read.
        QTest::newRow("tileset /dev/zero")
            << "a.tmx" << source("/dev/zero")
            << "^/dev/zero: the tileset cannot be read: it is a device, not a file \\(a\\.tmx:3:2 names it\\)$"
            << "";
        QTest::newRow("tileset /dev/urandom")
            << "a.tmx" << source("/dev/urandom")
            << "^/dev/urandom: the tileset cannot be read: it is a device, not a file \\(a\\.tmx:3:2 names it\\)$"
            << "";
        QTest::newRow("tileset a FIFO")
            << "a.tmx" << source("fifo.tsx")
            << "^fifo.tsx: the tileset cannot be read: it is a pipe, not a file \\(a\\.tmx:3:2 names it\\)$"
            << "";
        // Told as a loop of links and not as a missing file, which would send the user looking for
        // the wrong fault.
        QTest::newRow("tileset a link loop") << "a.tmx" << source("loop-a.tsx")
                                             << "^loop-a.tsx: the tileset cannot be read: its path is a loop of "
                                                "symbolic links \\(a\\.tmx:3:2 names it\\)$"
                                             << "";
        QTest::newRow("tileset a text file")
            << "a.tmx" << source("passwd")
            << "^passwd: not a tileset: it is not XML with a <tileset> root element \\(a\\.tmx:3:2 names it\\)$"
            << "";
        QTest::newRow("tileset another XML file")
            << "a.tmx" << source("other.xml")
            << "^other.xml: not a tileset: it is not XML with a <tileset> root element \\(a\\.tmx:3:2 names it\\)$"
            << "";
        QTest::newRow("tileset declaring an unknown encoding")
            << "a.tmx" << source("declared.xml")
            << "^declared.xml: malformed XML: the declaration names an encoding that is not supported "
               "\\(a\\.tmx:3:2 names it\\)$"
            << "";
        // The file is valid JSON and has a name, yet the message gives neither its type nor its
        // name: a map may point at any file, and its contents stay out of what is printed.
        QTest::newRow("tileset a JSON map")
            << "a.tmx" << source("map.tsj")
            << "^map.tsj: not a tileset: its \"type\" is not \"tileset\" \\(a\\.tmx:3:2 names it\\)$"
            << "";
        QTest::newRow("tileset JSON without a type")
            << "a.tmx" << source("untyped.tsj")
            << "^untyped.tsj: not a tileset: it has no \"type\" and no tile size \\(a\\.tmx:3:2 names it\\)$"
            << "";

        // Bounds on the work one map makes: tilesets, the bytes of their files, attributes.
        QString many;
        // Sets of one tile each, embedded, so that no file is read and nothing but their number
        // can be the reason. The last has firstgid 1025.
        for (int i = 0; i < 1025; ++i)
            many += QStringLiteral(R"(<tileset firstgid="%1" name="t" tilecount="1"/>)").arg(i + 1);
        QTest::newRow("1025 tilesets") << "a.tmx" << Tmx(many + Layer("level", TmxCsvData(gids))).toUtf8()
                                       << "the map names more than 1024 tilesets"
                                       << "<tileset firstgid=\"1025\"";
        QString budget;
        // The firstgids 1, 17, and so on up to 257 do not overlap. The numbering leaves nothing to
        // refuse, and what the seventeen files weigh together decides.
        for (int i = 0; i <= 16; ++i)
            budget += QStringLiteral(R"( <tileset firstgid="%1" source="big/%2.tsx"/>)").arg(i * 16 + 1).arg(i);
        QTest::newRow("tileset files above 16 MiB together")
            << "a.tmx" << Tmx(budget + Layer("level", TmxCsvData(gids))).toUtf8()
            << "^big/16.tsx: the tileset files of the map come to more than 16777216 bytes"
            << "";
        // The tag already has id, name, width and height, so 61 more make 65. The accepted row
        // adds 60 and stays at 64.
        QTest::newRow("65 attributes")
            << "a.tmx" << tmx(TmxCsvData(gids)).replace("<layer ", "<layer" + Attributes(61).toUtf8() + " ")
            << "^a.tmx:\\d+:\\d+: an element with more than 64 attributes"
            << "<layer a0=";
        // The first 39 characters, the XML declaration and its line end, are cut off because a
        // declaration already stands at the front. The expected place is the DOCTYPE, so the
        // entity is never expanded into an element.
        QTest::newRow("65 attributes brought in by an entity")
            << "a.tmx"
            << "<?xml version=\"1.0\"?>\n<!DOCTYPE map [\n <!ENTITY e '<x" + Attributes(65).toUtf8() + "/>'>\n]>\n"
                   + tmx(TmxCsvData(gids)).mid(39)
            << "^a.tmx:2:1: a document type declaration"
            << "<!DOCTYPE";
        QTest::newRow("65 attributes in a tileset file")
            << "a.tmx" << source("crowded.tsx") << "^crowded.tsx:1:1: an element with more than 64 attributes"
            << "";

        // Markup Tiled never writes, refused before Qt's reader sees the text: a DOCTYPE wherever
        // Qt would take one (after the root element's start tag too), declarations outside one,
        // elements too deep, namespace declarations too many in scope.
        const QByteArray map = tmx(TmxCsvData(gids));
        // The map is cut behind its first line so that rows can put something between the
        // declaration and the root, or leave the declaration out. Both parts keep their line ends,
        // so the line numbers still follow from the text.
        const QByteArray declaration = map.left(map.indexOf('\n') + 1);
        const QByteArray root = map.mid(declaration.size()); // from "<map "
        const QByteArray doctype = "<!DOCTYPE map [<!ATTLIST layer a CDATA 'x'><!ENTITY e 'aaaa'>]>";
        const auto inMap = [&](const QByteArray& inside) {
            return QByteArray(map).insert(map.indexOf("\n <tileset") + 1, inside + "\n");
        };
        // For a depth of 2 it gives two opening tags, then two closing ones. The innermost pair
        // stands together, so a token such as <a></a> proves that the place is the deepest
        // element.
        const auto nested = [](const QByteArray& open, const QByteArray& close, int depth) {
            return open.repeated(depth) + close.repeated(depth);
        };
        QByteArray ownPrefixes;
        // Seventeen prefixes, n0 to n16, one more than may be in scope.
        for (int i = 0; i <= 16; ++i)
            ownPrefixes += " xmlns:n" + QByteArray::number(i) + "=\"u\"";
        const QString doctypeMessage = QStringLiteral("a document type declaration \\(<!DOCTYPE\\); Tiled writes none");
        QTest::newRow("DOCTYPE first") << "a.tmx" << doctype + "\n" + root << "^a.tmx:1:1: " + doctypeMessage
                                       << "<!DOCTYPE";
        QTest::newRow("DOCTYPE after the XML declaration")
            << "a.tmx" << declaration + doctype + "\n" + root << "^a.tmx:2:1: " + doctypeMessage << "<!DOCTYPE";
        QTest::newRow("DOCTYPE after a byte-order mark")
            << "a.tmx"
            << "\xEF\xBB\xBF" + declaration + doctype + root << "^a.tmx:2:1: " + doctypeMessage << "<!DOCTYPE";
        // The comment is 14 characters long, so the DOCTYPE starts at column 15. The <map> written
        // inside it must not pass for the root element.
        QTest::newRow("DOCTYPE after a comment on its line")
            << "a.tmx" << declaration + "<!-- <map> -->" + doctype + root << "^a.tmx:2:15: " + doctypeMessage
            << "<!DOCTYPE";
        QTest::newRow("DOCTYPE after an instruction and blanks")
            << "a.tmx" << declaration + "<?note x?>\n\t \n  " + doctype + root << "^a.tmx:4:3: " + doctypeMessage
            << "<!DOCTYPE";
        QTest::newRow("DOCTYPE inside the map")
            << "a.tmx" << inMap("<!DOCTYPE x [<!ENTITY e 'a'>]>") << "^a.tmx:3:1: " + doctypeMessage << "<!DOCTYPE";
        QTest::newRow("DOCTYPE after the map")
            << "a.tmx" << map + doctype << "^a.tmx:\\d+:1: " + doctypeMessage << "<!DOCTYPE";
        QTest::newRow("DOCTYPE in UTF-16") << "a.tmx" <<
            [&] {
                // The whole file is encoded in UTF-16 with its mark. The place must still be 2:1,
                // so it is counted in characters of the decoded text and not in bytes.
                QStringEncoder utf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
                return QByteArray(utf16.encode(QString::fromUtf8(declaration + doctype + root)));
            }() << "^a.tmx:2:1: " + doctypeMessage
                                           << "";
        QTest::newRow("ATTLIST alone") << "a.tmx" << inMap("<!ATTLIST layer a CDATA 'x'>")
                                       << "^a.tmx:3:1: a markup declaration \\(<!ATTLIST\\) outside a DOCTYPE"
                                       << "<!ATTLIST";
        QTest::newRow("ENTITY alone") << "a.tmx" << inMap("<!ENTITY e 'x'>")
                                      << "^a.tmx:3:1: a markup declaration \\(<!ENTITY\\) outside a DOCTYPE"
                                      << "<!ENTITY";
        // The <map> element is the first level, so the 128th <a> is the 129th element in depth.
        QTest::newRow("129 elements deep")
            << "a.tmx" << inMap(" " + nested("<a>", "</a>", 128)) << "^a.tmx:3:\\d+: elements nested more than 128 deep"
            << "<a></a>";
        // Here the closing tags are missing as well. The depth is told and not the malformed XML,
        // because the bound is met before the end of the text.
        QTest::newRow("129 elements deep, unclosed")
            << "a.tmx" << QByteArray(root).replace("<layer ", QByteArray("<a>").repeated(200) + "<layer ")
            << "^a.tmx:\\d+:\\d+: elements nested more than 128 deep"
            << "<a>";
        // Together with <map> that is 102 elements deep, which the bound of 128 lets through. The
        // lower bound for groups is the one that catches it.
        QTest::newRow("groups 101 deep, below the elements' bound")
            << "a.tmx" << inMap(nested("<group>", "</group>", 101)) << "groups are nested more than 100 deep"
            << "";
        QTest::newRow("17 namespace declarations on one element")
            << "a.tmx" << inMap("<a" + ownPrefixes + "/>") << "^a.tmx:3:1: more than 16 namespace declarations in scope"
            << "<a xmlns:n0";
        // Each element declares the default namespace anew, with blanks around the equals sign,
        // which XML allows. The 17th is still inside the other 16, so 17 are in scope.
        QTest::newRow("17 default namespaces nested") << "a.tmx" << inMap(nested("<a xmlns = \"u\">", "</a>", 17))
                                                      << "^a.tmx:3:\\d+: more than 16 namespace declarations in scope"
                                                      << "<a xmlns = \"u\"></a>";
        QTest::newRow("DOCTYPE in a tileset file")
            << "a.tmx" << source("doctype.tsx") << "^doctype.tsx:2:1: " + doctypeMessage + ", and it is not read$"
            << "";
        QTest::newRow("DOCTYPE inside a tileset file's root")
            << "a.tmx" << source("doctype-inside.tsx") << "^doctype-inside.tsx:3:2: " + doctypeMessage << "";
        QTest::newRow("129 elements deep in a tileset file")
            << "a.tmx" << source("deep.tsx") << "^deep.tsx:2:\\d+: elements nested more than 128 deep"
            << "";
        // Nothing of a file that is not a tileset is told, not even a place in it.
        QTest::newRow("tileset a DOCTYPE of another root") << "a.tmx" << source("doctype-html.tsx")
                                                           << "^doctype-html.tsx: not a tileset: it is not XML with a "
                                                              "<tileset> root element \\(a\\.tmx:3:2 names it\\)$"
                                                           << "";
        // The file holds the process's environment, which may contain private values. The message
        // says that it is no tileset and quotes nothing of it.
        QTest::newRow("tileset /proc/self/environ")
            << "a.tmx" << source("/proc/self/environ")
            << "^/proc/self/environ: not a tileset: it is not XML with a <tileset> root element \\(a\\.tmx:3:2 names "
               "it\\)$"
            << "";
        // Before a <tileset> root has been seen, a fault in the text only proves that the file is
        // no tileset. In the next row the root came first, so the NUL is told at its place.
        QTest::newRow("tileset a NUL before its root")
            << "a.tmx" << source("nul.xml")
            << "^nul.xml: not a tileset: it is not XML with a <tileset> root element \\(a\\.tmx:3:2 names it\\)$"
            << "";
        QTest::newRow("tileset a NUL inside <tileset>")
            << "a.tmx" << source("nul.tsx") << "^nul.tsx:3:3: malformed XML: a NUL"
            << "";
        QTest::newRow("second data") << "a.tmx" << tmx(TmxCsvData(gids) + "\n  " + TmxCsvData(gids))
                                     << "layer 'level' has a second <data>"
                                     << "<data encoding=\"csv\">";
        QTest::newRow("width not a number")
            << "a.tmx"
            << Tmx(OurTileset() + Layer("level", TmxCsvData(gids)), R"(width="28x" height="24" infinite="0")").toUtf8()
            << "the map's width '28x' is not a whole number"
            << "<map ";
        QTest::newRow("width missing")
            << "a.tmx" << Tmx(OurTileset() + Layer("level", TmxCsvData(gids)), R"(height="24" infinite="0")").toUtf8()
            << "the map's width is missing"
            << "<map ";
        // Only the layer's tag has its height directly before the closing bracket; in the <map>
        // tag another attribute follows. So the map's size stays good.
        QTest::newRow("layer height not a number")
            << "a.tmx" << tmx(TmxCsvData(gids)).replace(R"(height="24">)", R"(height="">)")
            << "layer 'level': its height '' is not a whole number"
            << "<layer ";
        // A lone FF byte is never valid in UTF-8. The test decodes the content with replacement
        // characters, so the token is that character in UTF-8.
        QTest::newRow("not UTF-8") << "a.tmx" << tmx(TmxCsvData(gids)).replace("name=\"level\"", "name=\"l\xFFvel\"")
                                   << "malformed XML: a NUL or a byte sequence that is not UTF-8"
                                   << "\xEF\xBF\xBD";

        // Places in maps of one long line, and of lines that end in a lone CR.
        const auto oneLine = [](QByteArray bytes) { return bytes.replace('\n', ' '); };
        const auto crOnly = [](QByteArray bytes) { return bytes.replace('\n', '\r'); };
        // One faulty map serves the rows for line ends. The fault does not change, only the way
        // lines are counted.
        const QByteArray narrow =
            tmx(TmxCsvData(gids)).replace(R"(name="level" width="28")", R"(name="level" width="20")");
        QTest::newRow("one line, layer 20 x 24")
            << "a.tmx" << oneLine(narrow) << "^a.tmx:1:\\d+: layer 'level' is 20 x 24"
            << "<layer ";
        QTest::newRow("CR only, layer 20 x 24") << "a.tmx" << crOnly(narrow) << "^a.tmx:4:2: layer 'level' is 20 x 24"
                                                << "<layer ";
        QTest::newRow("CR only, a tag over two lines")
            << "a.tmx" << crOnly(narrow).replace("<layer id=\"1\"", "<layer\rid=\"1\"")
            << "^a.tmx:4:2: layer 'level' is 20 x 24"
            << "<layer";
        QTest::newRow("CR only, empty cell")
            << "a.tmx" << crOnly(tmx(TmxCsvData(with(3, 7, 0)))) << "row 3, column 7: the cell is empty"
            << ",0,";
        QTest::newRow("one line, empty cell")
            << "a.tmx" << oneLine(tmx(TmxCsvData(with(3, 7, 0)))) << "^a.tmx:1:\\d+: row 3, column 7: the cell is empty"
            << ",0,";
        QTest::newRow("one line, flipped tile")
            << "a.tmx" << oneLine(tmx(xmlTiles(gids, 30, QStringLiteral("2147483649"))))
            << "^a.tmx:1:\\d+: row 1, column 2: tile 0 is flipped"
            << "<tile gid=\"2147483649\"";
        // CR LF is one line end. Counted as two, the reported line would be about twice the real
        // one and the token would not be found there.
        QTest::newRow("CR LF, flipped tile")
            << "a.tmx" << tmx(xmlTiles(gids, 30, QStringLiteral("2147483649"))).replace("\n", "\r\n")
            << "row 1, column 2: tile 0 is flipped"
            << "<tile gid=\"2147483649\"";

        // Where a map has several faults, the one told is the first of the rules: the map's frame
        // before its tilesets and layers, a layer's size before its data, a stray value before the
        // count of cells in XML, the count before a stray value in JSON.
        QTest::newRow("infinite, tileset missing")
            << "a.tmx"
            << Tmx(R"( <tileset firstgid="1" source="missing.tsx"/>)" + Layer("level", TmxCsvData(gids)),
                   R"(width="28" height="24" infinite="1")")
                   .toUtf8()
            << "the map is infinite"
            << "<map";
        // Both faults are in the <map> tag. That the map is infinite is told ahead of the missing
        // width.
        QTest::newRow("infinite, no width")
            << "a.tmx" << Tmx(OurTileset() + Layer("level", TmxCsvData(gids)), R"(height="24" infinite="1")").toUtf8()
            << "the map is infinite"
            << "<map";
        QTest::newRow("json infinite, no firstgid")
            << "a.tmj"
            << Tmj(TmjLayer("level", "\"data\":" + JsonGids(gids)), R"({"source":"ours.tsj"})",
                   R"("width":28,"height":24,"infinite":true)")
                   .toUtf8()
            << "the map is infinite"
            << "true";
        // The layer is 27 wide and its data is in chunks. Its size is checked first, so the chunks
        // are not mentioned.
        QTest::newRow("json wrong size, chunks")
            << "a.tmj" << Tmj(R"({"type":"tilelayer","name":"level","width":27,"height":24,"chunks":[]})").toUtf8()
            << "layers\\[0\\] 'level' is 27 x 24 tiles; a level is 28 x 24"
            << "{\"type\":\"tilelayer\"";
        QTest::newRow("json chunks, unknown encoding") << "a.tmj" << tmj(R"("encoding":"rot13","chunks":[])")
                                                       << "layers\\[0\\] 'level': the layer's data is in chunks"
                                                       << "[]";
        QTest::newRow("xml 600 tiles, one stray")
            << "a.tmx"
            << tmx(xmlTiles(std::vector<quint32>(gids.begin(), gids.begin() + 600), 3, QStringLiteral("three")))
            << "'three' is not a tile number"
            << "<tile gid=\"three\"";
        QTest::newRow("json 600 cells, one stray")
            << "a.tmj"
            << tmj("\"data\":" +
                   [&] {
                       // The first value is cut off at its comma and a string put in its place,
                       // which leaves 600 entries. The count is the fault told, unlike in the XML
                       // row above, where the stray value is.
                       const QString values = JsonGids(std::vector<quint32>(gids.begin(), gids.begin() + 600));
                       return QStringLiteral("[\"x\"") + values.mid(values.indexOf(QLatin1Char(',')));
                   }())
            << "layers\\[0\\] 'level': the layer has 600 cells, a level has 672"
            << "[\"x\"";

        // What Tiled shows and import would drop: tiles on another layer, hidden or not, and a
        // level Tiled draws elsewhere or not at all. The place is the first cell of the tiles.
        const auto sketch = [&](int row, int column, const QString& attributes = {}) {
            // An otherwise empty layer with two neighbouring tiles. The second has a flip bit,
            // which must not stop it from being counted as a tile. Extra attributes, such as a
            // hidden state, are added behind the height.
            std::vector<quint32> cells(kCellCount, 0);
            cells[static_cast<std::size_t>(row * kColumns + column)] = 3;
            cells[static_cast<std::size_t>(row * kColumns + column + 1)] = 0x80000003u;
            return Layer("Copy of level", TmxCsvData(cells)).replace(R"(height="24")", R"(height="24")" + attributes);
        };
        QTest::newRow("tiles on another layer")
            << "a.tmx" << Tmx(OurTileset() + Layer("level", TmxCsvData(gids)) + sketch(2, 5)).toUtf8()
            << "tile layer 'Copy of level' holds 2 tiles \\(row 2, column 5; row 2, column 6\\), which Tiled shows "
               "and import would drop: only layer 'level' is the level"
            << ",3,";
        QTest::newRow("tiles on a hidden layer")
            << "a.tmx"
            << Tmx(OurTileset() + sketch(0, 0, QStringLiteral(R"( visible="0")")) + Layer("level", TmxCsvData(gids)))
                   .toUtf8()
            << "tile layer 'Copy of level' holds 2 tiles \\(row 0, column 0; row 0, column 1\\), which Tiled hides for "
               "now \\(its eye in the layers list shows them\\) and import would drop"
            << "3,";
        // The numbers are turned into zeros and a 7 is put behind the first, so the tile is at row
        // 0, column 1. It is the group that is hidden and not the layer, and the message must
        // still say that Tiled hides the tiles.
        QTest::newRow("json tiles on a layer in a hidden group")
            << "a.tmj"
            << Tmj(TmjLayer("level", "\"data\":" + JsonGids(gids))
                   + R"(,{"type":"group","name":"g","visible":false,"layers":[)"
                   + TmjLayer(
                       "notes",
                       "\"data\":"
                           + JsonGids(with(0, 0, 0)).replace(QRegularExpression("\\d+"), "0").replace("[0,", "[0,7,"))
                   + "]}")
                   .toUtf8()
            << "layers\\[1\\].layers\\[0\\] 'notes' holds 1 tile \\(row 0, column 1\\), which Tiled hides for now"
            << "7";
        // At most three cells are named and dots stand for the rest, so the message stays short
        // for a full layer of 672 tiles.
        QTest::newRow("many tiles on another layer")
            << "a.tmx"
            << Tmx(OurTileset() + Layer("sketch", TmxCsvData(gids)) + Layer("level", TmxCsvData(gids))).toUtf8()
            << "tile layer 'sketch' holds 672 tiles \\(row 0, column 0; row 0, column 1; row 0, column 2; \\.\\.\\.\\)"
            << "";
        // 45 zeros come before the tile, so it is cell 45. In a layer 40 wide that is row 1,
        // column 5: the cells must be counted with the layer's own width and not with 28.
        QTest::newRow("tiles on a layer of another size")
            << "a.tmx"
            << Tmx(OurTileset() + Layer("level", TmxCsvData(gids))
                   + R"( <layer id="2" name="wide" width="40" height="2"><data encoding="csv">)"
                   + QStringLiteral("0,").repeated(45) + QStringLiteral("1,") + QStringLiteral("0,").repeated(33)
                   + R"(0</data></layer>)")
                   .toUtf8()
            << "tile layer 'wide' holds 1 tile \\(row 1, column 5\\)"
            << "1,";
        // A row of two values has a third one. The row is told with the ordinal 3rd, while the
        // long row of a level further down is told with 29th.
        QTest::newRow("a long row on a narrow layer, told in English")
            << "a.tmx"
            << Tmx(OurTileset() + Layer("level", TmxCsvData(gids))
                   + R"( <layer id="2" name="narrow" width="2" height="3"><data encoding="csv">
0,0,
0,0,7,
0,0</data></layer>)")
                   .toUtf8()
            << "tile layer 'narrow': row 1 has 3 values; a row has 2, and this is the 3rd;"
            << "7";
        QTest::newRow("json tiles on a layer in a group")
            << "a.tmj"
            << Tmj(TmjLayer("level", "\"data\":" + JsonGids(gids)) + R"(,{"type":"group","name":"g","layers":[)"
                   + TmjLayer(
                       "notes",
                       "\"data\":"
                           + JsonGids(with(0, 0, 0)).replace(QRegularExpression("\\d+"), "0").replace("[0,", "[0,7,"))
                   + "]}")
                   .toUtf8()
            << "layers\\[1\\].layers\\[0\\] 'notes' holds 1 tile \\(row 0, column 1\\)"
            << "7";
        // The layer would only be ignored if it were empty, and an encoding the reader does not
        // know leaves that open. It is refused rather than dropped unread.
        QTest::newRow("xml broken layer beside the level")
            << "a.tmx"
            << Tmx(OurTileset() + Layer("notes", "<data encoding=\"rot13\"/>") + Layer("level", TmxCsvData(gids)))
                   .toUtf8()
            << "tile layer 'notes': unknown layer encoding 'rot13'; a tile layer beside 'level' must be read to show "
               "it holds no tiles"
            << "<data encoding=\"rot13\"";
        // The width is no number either, but for a layer beside the level the encoding is what
        // gets told.
        QTest::newRow("json broken layer beside the level")
            << "a.tmj"
            << Tmj(R"({"type":"tilelayer","name":"notes","width":"wide","encoding":"rot13"},)"
                   + TmjLayer("level", "\"data\":" + JsonGids(gids)))
                   .toUtf8()
            << "layers\\[0\\] 'notes': unknown layer encoding 'rot13'; a tile layer beside"
            << "\"rot13\"";
        QTest::newRow("xml chunks beside the level")
            << "a.tmx"
            << Tmx(OurTileset()
                   + Layer("notes",
                           R"(<data encoding="csv"><chunk x="0" y="0" width="16" height="16">1</chunk></data>)")
                   + Layer("level", TmxCsvData(gids)))
                   .toUtf8()
            << "tile layer 'notes': its data is in chunks; a tile layer beside"
            << "<chunk ";
        // The change is made in the layer's text, so the attributes reach the <layer> tag and not
        // the <map> tag, which has the same height.
        const auto drawn = [&](const QString& attributes) {
            return Tmx(OurTileset()
                       + Layer("level", TmxCsvData(gids)).replace(R"(height="24")", R"(height="24" )" + attributes))
                .toUtf8();
        };
        // The offset down is not given and counts as 0, so the message shows both numbers.
        QTest::newRow("level offset")
            << "a.tmx" << drawn(R"(offsetx="16")")
            << "layer 'level' is offset by 16, 0 pixels: Tiled shows the level off its cells; "
               "set the offset to 0, 0"
            << "<layer ";
        QTest::newRow("level offset, a fraction")
            << "a.tmx" << drawn(R"(offsety="-0.5")") << "layer 'level' is offset by 0, -0.5 pixels"
            << "<layer ";
        QTest::newRow("level opacity 0") << "a.tmx" << drawn(R"(opacity="0")")
                                         << "layer 'level' has opacity 0: Tiled shows none of the level"
                                         << "<layer ";
        QTest::newRow("level hidden") << "a.tmx" << drawn(R"(visible="0")")
                                      << "layer 'level' is hidden: Tiled shows none of the level"
                                      << "<layer ";
        QTest::newRow("level opacity not a number")
            << "a.tmx" << drawn(R"(opacity="half")") << "layer 'level': its opacity 'half' is not a number"
            << "<layer ";
        // The layer is taken as the level because it is the only one, and then it is held to the
        // same rules, hidden state included.
        QTest::newRow("the only layer hidden, any name")
            << "a.tmx"
            << Tmx(OurTileset()
                   + Layer("Tile Layer 1", TmxCsvData(gids)).replace(R"(height="24")", R"(height="24" visible="0")"))
                   .toUtf8()
            << "layer 'Tile Layer 1' is hidden"
            << "<layer ";
        QTest::newRow("level in a hidden group") << "a.tmx"
                                                 << Tmx(OurTileset() + "\n <group id=\"5\" name=\"g\" visible=\"0\">\n"
                                                        + Layer("level", TmxCsvData(gids)) + "\n </group>")
                                                        .toUtf8()
                                                 << "group 'g', around layer 'level', is hidden"
                                                 << "<group ";
        // The group named is the inner one, which has the offset. The outer group also surrounds
        // the level but is drawn where it should be.
        QTest::newRow("level in an offset group in a group")
            << "a.tmx"
            << Tmx(OurTileset()
                   + "\n <group id=\"5\" name=\"outer\">\n <group id=\"6\" name=\"inner\" offsetx=\"4\" "
                     "offsety=\"2\">\n"
                   + Layer("level", TmxCsvData(gids)) + "\n </group></group>")
                   .toUtf8()
            << "group 'inner', around layer 'level', is offset by 4, 2 pixels"
            << "<group id=\"6\"";
        QTest::newRow("json level offset")
            << "a.tmj" << Tmj(TmjLayer("level", R"("offsetx":0,"offsety":24,"data":)" + JsonGids(gids))).toUtf8()
            << "layers\\[0\\] 'level' is offset by 0, 24 pixels"
            << "{\"type\":\"tilelayer\"";
        QTest::newRow("json level hidden")
            << "a.tmj" << Tmj(TmjLayer("level", R"("visible":false,"data":)" + JsonGids(gids))).toUtf8()
            << "layers\\[0\\] 'level' is hidden"
            << "{\"type\":\"tilelayer\"";
        // The layer's own opacity is not given. A group's opacity of 0 hides what is inside it, so
        // the group is told together with the level it holds.
        QTest::newRow("json level opacity 0 in a group")
            << "a.tmj"
            << Tmj(R"({"type":"group","name":"g","opacity":0,"layers":[)"
                   + TmjLayer("level", "\"data\":" + JsonGids(gids)) + "]}")
                   .toUtf8()
            << "group layers\\[0\\] 'g', around layer 'level', has opacity 0"
            << "{\"type\":\"group\"";
        QTest::newRow("json level opacity a string")
            << "a.tmj" << Tmj(TmjLayer("level", R"("opacity":"1","data":)" + JsonGids(gids))).toUtf8()
            << "layers\\[0\\] 'level': its opacity is not a number"
            << "\"1\"";
    }

    // Refused at its place; the level handed in keeps its cells.
    void refused()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        QFETCH(QString, token);
        const QString path = WriteFile(name, content);

        // Seed 1 gives other cells than the seed 99 used in the maps, so a reader that wrote even
        // part of a map before failing would be noticed by the comparison below.
        const Level before = SeededLevel(5, 1);
        Level level = before;
        FormatError error;
        QStringList notes;
        QVERIFY(!Import(path, level, error, notes));
        QVERIFY(level == before);
        const QString shown = error.ToString();
        QVERIFY2(QRegularExpression(message).match(shown).hasMatch(), qPrintable(shown));
        // Checked for every row and not only for those about control characters: no character
        // below 0x20 and none from 0x7F to 0x9F may be in a message. It also means that a message
        // is a single line.
        for (const QChar c : shown)
            QVERIFY2(c.unicode() >= 0x20 && (c.unicode() < 0x7F || c.unicode() > 0x9F), qPrintable(shown));
        if (!token.isEmpty()) {
            // A row with a token promises a place, so a line or column of 0, which stands for
            // none, is a failure.
            QVERIFY2(error.Line() > 0 && error.Column() > 0, qPrintable(shown));
            // Lines end as XML readers count them: LF, CR LF or a lone CR.
            const QStringList lines =
                QString::fromUtf8(content).split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
            // Keeps the index below inside the list if the reader ever reports a line beyond the
            // text.
            QVERIFY(error.Line() <= lines.size());
            // The token may start one before the place (the comma before the value).
            const QString at = (lines[error.Line() - 1] + QLatin1Char('\n')).mid(error.Column() - 1);
            // One character earlier than `at`. For a value at column 5 the token may start with
            // the comma at column 4. At column 1 the start is held at 0, which gives the same text
            // as `at`. The line end is put back because some tokens include it.
            const QString before1 = (lines[error.Line() - 1] + QLatin1Char('\n')).mid(std::max(0, error.Column() - 2));
            QVERIFY2(at.startsWith(token) || before1.startsWith(token),
                     qPrintable(shown + QStringLiteral(" -> ") + at.left(30)));
        }
    }

    // Every map here holds the same level in another form, so accepted needs no expected cells in
    // the table. The notes are what the reader says it left out; an empty list means that it must
    // say nothing.
    void accepted_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("notes"); // regular expressions, one per note, in order

        const Level level = SeededLevel(5, 99);
        const std::vector<quint32> gids = GidsOf(level);
        // Moves the gids to a tileset that starts later. With 64 added, code 0 is gid 65, the
        // first tile of a set with firstgid 65.
        const auto shifted = [&](quint32 by) {
            auto moved = gids;
            for (auto& gid : moved)
                gid += by;
            return moved;
        };
        const QByteArray raw = Le32(gids);
        const auto tmx = [&](const QString& data) {
            return Tmx(OurTileset() + QLatin1Char('\n') + Layer("level", data)).toUtf8();
        };
        const auto tmj = [&](const QString& members) { return Tmj(TmjLayer("level", members)).toUtf8(); };
        QString tiles = QStringLiteral("<data>\n");
        for (const quint32 gid : gids)
            tiles += QStringLiteral("   <tile gid=\"%1\"/>\n").arg(gid);
        tiles += QStringLiteral("  </data>");
        // The name and the picture's name differ from those an export uses, and a <tile> child is
        // added. The marker property alone makes it the tile code set.
        const QString embedded =
            QStringLiteral(
                R"( <tileset firstgid="1" name="renamed" tilewidth="16" tileheight="16" tilecount="16" columns="16">
  <properties>%1</properties>
  <image source="zunk-plain.png" width="256" height="16"/>
  <tile id="3" type="Bubbles move right"/>
 </tileset>)")
                .arg(QString::fromLatin1(kMarker));

        // Layer data in each form Tiled writes, compressed here by zlib and zstd themselves.
        QTest::newRow("per-tile xml") << "a.tmx" << tmx(tiles) << QStringList();
        // The data ends with a comma and a line end before </data>. That last comma must not count
        // as a 673rd, empty cell.
        QTest::newRow("csv, CRLF and a last comma")
            << "a.tmx"
            << tmx(TmxCsvData(gids)
                       .replace(QStringLiteral("\n"), QStringLiteral("\r\n"))
                       .replace(QStringLiteral("\r\n</data>"), QStringLiteral(",\r\n</data>")))
            << QStringList();
        QTest::newRow("base64") << "a.tmx" << tmx(TmxBase64Data(raw, {})) << QStringList();
        QTest::newRow("base64 zlib") << "a.tmx" << tmx(TmxBase64Data(Zlib(raw), "zlib")) << QStringList();
        QTest::newRow("base64 zstd") << "a.tmx" << tmx(TmxBase64Data(Zstd(raw), "zstd")) << QStringList();
        QTest::newRow("base64 gzip") << "a.tmx"
                                     << tmx(TmxBase64Data(LayerCompressor::Compress(raw, TiledLayerEncoding::Gzip),
                                                          "gzip"))
                                     << QStringList();

        // Tilesets: embedded under any name, after another tileset, found relative to the map.
        QTest::newRow("embedded tileset")
            << "a.tmx" << Tmx(embedded + Layer("level", TmxCsvData(gids))).toUtf8() << QStringList();
        // The foreign set may stand in the map as long as no cell uses it. Its 16 tiles end at gid
        // 16 and ours start at 65, so the gap between them must do no harm.
        QTest::newRow("after a foreign tileset") << "a.tmx"
                                                 << Tmx(R"( <tileset firstgid="1" source="foreign.tsx"/>)"
                                                        + OurTileset(65) + Layer("level", TmxCsvData(shifted(64))))
                                                        .toUtf8()
                                                 << QStringList();
        // The map is in a subfolder, and ../ours.tsx is found only if the path is resolved from
        // the map's folder and not from the working folder.
        QTest::newRow("tileset in the parent folder")
            << "maps/a.tmx"
            << Tmx(R"( <tileset firstgid="1" source="../ours.tsx"/>)" + Layer("level", TmxCsvData(gids))).toUtf8()
            << QStringList();
        QTest::newRow("JSON tileset from TMX")
            << "a.tmx"
            << Tmx(R"( <tileset firstgid="1" source="ours.tsj"/>)" + Layer("level", TmxCsvData(gids))).toUtf8()
            << QStringList();

        // Layers: the level in a group, beside layers that are ignored and said so.
        QTest::newRow("group, object and image layers") << "a.tmx"
                                                        << Tmx(OurTileset() + R"(
 <objectgroup id="2" name="marks"><object id="1" x="5" y="5"/></objectgroup>
 <group id="3" name="g">
)" + Layer("level", TmxCsvData(gids)) + R"(
  <imagelayer id="4" name="backdrop"><image source="b.png"/></imagelayer>
 </group>)")
                                                               .toUtf8()
                                                        << QStringList{
                                                               "^a.tmx:4:\\d+: object layer 'marks' ignored",
                                                               "^a.tmx:\\d+:\\d+: image layer 'backdrop' ignored"};
        // The name differs from 'level' and the layer comes first, so position must not decide
        // which layer is read. Since it holds only gid 0, it is left out with a note.
        QTest::newRow("empty second tile layer")
            << "a.tmx"
            << Tmx(OurTileset() + Layer("sketch", TmxCsvData(std::vector<quint32>(kCellCount, 0)))
                   + Layer("level", TmxCsvData(gids)))
                   .toUtf8()
            << QStringList{"^a.tmx:\\d+:\\d+: tile layer 'sketch' ignored: it holds no tiles"};
        // A layer beside the level need not be 28 x 24. This one has 79 zeros with commas and a
        // last one without, 80 = 40 x 2 cells. The third layer has no data at all and counts as
        // empty.
        QTest::newRow("empty tile layer of another size, hidden, no data")
            << "a.tmx"
            << Tmx(OurTileset() + Layer("level", TmxCsvData(gids))
                   + R"( <layer id="2" name="wide" width="40" height="2" visible="0"><data encoding="csv">)"
                   + QStringLiteral("0,").repeated(79) + R"(0</data></layer>
 <layer id="3" name="bare" width="28" height="24"/>)")
                   .toUtf8()
            << QStringList{"^a.tmx:\\d+:\\d+: tile layer 'wide' ignored",
                           "^a.tmx:\\d+:\\d+: tile layer 'bare' ignored"};
        // How the level layer is drawn: only an offset, opacity 0 or hiding matter, and offsets
        // that add up to none.
        QTest::newRow("faint level, offsets that cancel")
            << "a.tmx"
            << Tmx(OurTileset() + R"( <group id="3" name="g" offsetx="8" offsety="-4" opacity="0.5">)"
                   + Layer("level", TmxCsvData(gids))
                         .replace(R"(height="24")", R"(height="24" offsetx="-8" offsety="4" opacity="0.2" visible="1")")
                   + "</group>")
                   .toUtf8()
            << QStringList();
        QTest::newRow("json faint level in a group")
            << "a.tmj"
            << Tmj(R"({"type":"group","name":"g","opacity":0.5,"offsetx":0,"visible":true,"layers":[)"
                   + TmjLayer("level",
                              R"("opacity":0.3,"offsetx":0,"offsety":0,"visible":true,"data":)" + JsonGids(gids))
                   + "]}")
                   .toUtf8()
            << QStringList();
        QTest::newRow("the only tile layer, any name")
            << "a.tmx" << Tmx(OurTileset() + Layer("Tile Layer 1", TmxCsvData(gids))).toUtf8() << QStringList();

        // What looks like markup Tiled never writes but is none: text in a comment, CDATA or an
        // instruction; elements as deep as may be; namespace declarations that leave scope.
        const QByteArray map = tmx(TmxCsvData(gids));
        const auto inMap = [&](const QByteArray& inside) {
            return QByteArray(map).insert(map.indexOf("\n <tileset") + 1, inside + "\n");
        };
        // The second comment goes in behind the XML declaration, where a real DOCTYPE could stand.
        // It holds an opening that is never closed, so a scan that looked for the end of a DOCTYPE
        // would run on into the map.
        QTest::newRow("<!DOCTYPE in comments")
            << "a.tmx"
            << inMap("<!-- <!DOCTYPE map [<!ENTITY e 'x'>]> -->").insert(map.indexOf('\n') + 1, "<!-- <!DOCTYPE -->\n")
            << QStringList();
        QTest::newRow("<!DOCTYPE in CDATA and an instruction")
            << "a.tmx"
            << inMap("<properties><property name=\"note\"><![CDATA[<!DOCTYPE x><!ATTLIST a>]]></property></properties>"
                     "<?note <!ENTITY e 'x'>?>")
            << QStringList();
        // 127 elements inside <map> make 128, just at the bound that the refused row passes by
        // one.
        QTest::newRow("128 elements deep")
            << "a.tmx" << inMap(QByteArray("<a>").repeated(127) + QByteArray("</a>").repeated(127)) << QStringList();
        // Fifteen nested elements each declare a prefix and stay open. Each of the 1000 small ones
        // adds a 16th, which goes out of scope when it closes. A count that never went down again
        // would refuse the map.
        QTest::newRow("16 namespaces in scope, 1,000 declared")
            << "a.tmx"
            << inMap(QByteArray("<a xmlns:n=\"u\">").repeated(15) + QByteArray("<n:b xmlns:m='v'/>").repeated(500)
                     + QByteArray("<b xmlns='w'></b>").repeated(500) + QByteArray("</a>").repeated(15))
            << QStringList();
        QTest::newRow("<!DOCTYPE in a tileset file's comment")
            << "a.tmx"
            << Tmx(R"( <tileset firstgid="1" source="commented.tsx"/>)" + Layer("level", TmxCsvData(gids))).toUtf8()
            << QStringList();

        // What a streaming zstd encoder writes: no content size, the window of its level.
        const QByteArray window2 = ZstdStreamed(raw, 3);
        // Makes sure that this frame really asks for 2 MiB, so that the row tests what its name
        // says even with another zstd library.
        QCOMPARE(ZstdWindow(window2), 2ull << 20);
        QTest::newRow("zstd streamed, 2 MiB window") << "a.tmx" << tmx(TmxBase64Data(window2, "zstd")) << QStringList();
        const QByteArray window8 = ZstdStreamed(raw, 19);
        QCOMPARE(ZstdWindow(window8), 8ull << 20);
        QTest::newRow("zstd streamed, 8 MiB window") << "a.tmx" << tmx(TmxBase64Data(window8, "zstd")) << QStringList();

        // Line ends and encodings Tiled's reader takes too.
        QTest::newRow("one line") << "a.tmx" << tmx(TmxCsvData(gids)).replace('\n', ' ') << QStringList();
        QTest::newRow("CR only") << "a.tmx" << tmx(TmxCsvData(gids)).replace('\n', '\r') << QStringList();
        // The declaration is changed along with the bytes, so that the two agree.
        const QString utf16 = QString::fromUtf8(tmx(TmxCsvData(gids)).replace("UTF-8", "UTF-16"));
        // The byte E9 is a letter in ISO-8859-1 but not valid in this place in UTF-8. The map
        // reads only if the declared encoding is followed.
        QTest::newRow("declared ISO-8859-1")
            << "a.tmx"
            << tmx(TmxCsvData(gids)).replace("UTF-8", "ISO-8859-1").replace("<layer ", "<!-- caf\xE9 --><layer ")
            << QStringList();
        // The QString's 16-bit units are copied as they lie in memory, two bytes each. The mark FF
        // FE says little-endian, so this fits a machine with that byte order.
        QTest::newRow("UTF-16 with a byte-order mark")
            << "a.tmx"
            << QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char*>(utf16.utf16()), utf16.size() * 2)
            << QStringList();

        // At the bounds: as many attributes as an element may have, more inside a comment, one
        // tileset named again and again, a JSON tileset from before Tiled wrote its type.
        QTest::newRow("64 attributes")
            << "a.tmx" << tmx(TmxCsvData(gids)).replace("<layer ", "<layer" + Attributes(60).toUtf8() + " ")
            << QStringList();
        // The hundred attributes stand in a comment and in CDATA, where they are only text.
        // Counting them would break the bound of 64 without reason.
        QTest::newRow("attributes in a comment and CDATA")
            << "a.tmx"
            << tmx(TmxCsvData(gids))
                   .replace("<layer ", "<!-- <x" + Attributes(100).toUtf8() + "> --><![CDATA[<y"
                                           + Attributes(100).toUtf8() + ">]]><layer ")
            << QStringList();
        QString again;
        // The firstgids run from 1 to 625 in steps of 16. The cells are shifted by 39 * 16 = 624
        // and so belong to the last of the 40, which makes the reader tell apart entries that name
        // one and the same file.
        for (int i = 0; i < 40; ++i)
            again += QStringLiteral(R"( <tileset firstgid="%1" source="ours.tsx"/>)").arg(i * 16 + 1);
        QTest::newRow("one tileset named 40 times")
            << "a.tmx" << Tmx(again + Layer("level", TmxCsvData(shifted(39 * 16)))).toUtf8() << QStringList();
        QTest::newRow("json tileset without a type")
            << "a.tmj"
            << Tmj(TmjLayer("level", "\"data\":" + JsonGids(gids)), R"({"firstgid":1,"source":"old.tsj"})").toUtf8()
            << QStringList();

        // The same in JSON.
        QTest::newRow("json csv") << "a.tmj" << tmj("\"data\":" + JsonGids(gids)) << QStringList();
        QTest::newRow("json zstd") << "a.tmj"
                                   << tmj(QStringLiteral(
                                              "\"encoding\":\"base64\",\"compression\":\"zstd\",\"data\":\"%1\"")
                                              .arg(QString::fromLatin1(Zstd(raw).toBase64())))
                                   << QStringList();
        QTest::newRow("json base64")
            << "a.tmj"
            << tmj(QStringLiteral("\"encoding\":\"base64\",\"data\":\"%1\"").arg(QString::fromLatin1(raw.toBase64())))
            << QStringList();
        // The formats may be mixed: here a JSON map names an XML tileset, and a row further up
        // does the opposite.
        QTest::newRow("json TSX tileset")
            << "a.tmj"
            << Tmj(TmjLayer("level", "\"data\":" + JsonGids(gids)), R"({"firstgid":1,"source":"ours.tsx"})").toUtf8()
            << QStringList();
        QTest::newRow("json group and object layer")
            << "a.tmj"
            << Tmj(R"({"type":"objectgroup","name":"marks","objects":[]},{"type":"group","name":"g","layers":[)"
                   + TmjLayer("level", "\"data\":" + JsonGids(gids)) + "]}")
                   .toUtf8()
            << QStringList{"^a.tmj:3:\\d+: layers\\[0\\]: object layer 'marks' ignored"};
    }

    // The first message is the error itself, the others are those it carries along, in order. A
    // table of its own is needed because refused looks only at the first.
    void everyFaultTold_data()
    {
        QTest::addColumn<QByteArray>("content");   // a.tmx, or a.tmj when it is JSON
        QTest::addColumn<QStringList>("messages"); // regular expressions: the error, then each told after it

        const std::vector<quint32> gids = GidsOf(SeededLevel(5, 99));
        const auto tmx = [&](const QString& data) {
            return Tmx(OurTileset() + QLatin1Char('\n') + Layer("level", data)).toUtf8();
        };
        // CSV as Tiled writes it, a row a line from line 6 on; `rowCells` changes a row's length.
        const auto rows = [&](std::vector<quint32> cells, const std::map<int, int>& rowCells = {}) {
            QStringList lines;
            for (int row = 0; row < kRows; ++row) {
                QStringList values;
                const int count = rowCells.count(row) ? rowCells.at(row) : kColumns;
                for (int column = 0; column < count; ++column)
                    values << QString::number(cells[static_cast<std::size_t>(row * kColumns + column % kColumns)]);
                lines << values.join(QLatin1Char(','));
            }
            return QStringLiteral("<data encoding=\"csv\">\n") + lines.join(QStringLiteral(",\n"))
                   + QStringLiteral("\n</data>");
        };
        // Takes positions in the list of 672 instead of a row and column, so several cells can be
        // changed at once: 2 * 28 + 3 is row 2, column 3.
        const auto with = [&](std::initializer_list<std::pair<int, quint32>> changes) {
            auto changed = gids;
            for (const auto& [index, gid] : changes)
                changed[static_cast<std::size_t>(index)] = gid;
            return changed;
        };

        QTest::newRow("three bad cells, each at its place")
            << tmx(rows(with({{2 * 28 + 3, 0}, {5 * 28, 0xC0000002u}, {671, 17}})))
            << QStringList{"^a.tmx:8:\\d+: row 2, column 3: the cell is empty",
                           "^a.tmx:11:1: row 5, column 0: tile 1 is rotated 180",
                           "^a.tmx:29:\\d+: row 23, column 27: gid 17 is tile id 16"};
        QStringList hundred;
        for (int i = 0; i < 100; ++i)
            hundred << QStringLiteral("^a.tmx:%1:\\d+: row %2, column %3: the cell is empty")
                           .arg(6 + i / 28)
                           .arg(i / 28)
                           .arg(i % 28);
        // The list stops after 100 entries and a last line counts the other 50, so a ruined map
        // does not flood the screen while its size is still told.
        QTest::newRow("150 bad cells: 100 listed, the rest counted") << tmx(rows([&] {
            auto cells = gids;
            std::fill(cells.begin(), cells.begin() + 150, 0u);
            return cells;
        }())) << (hundred << "^a.tmx: 50 more bad cells, not listed \\(150 in all\\)$");
        // The tiles on the other layer are told before the bad cell, although that layer comes
        // later in the file.
        QTest::newRow("tiles on another layer and a bad cell")
            << Tmx(OurTileset() + Layer("level", rows(with({{30, 0}}))) + Layer("sketch", rows(with({})))).toUtf8()
            << QStringList{"^a.tmx:\\d+:1: tile layer 'sketch' holds 672 tiles",
                           "^a.tmx:6:\\d+: row 1, column 2: the cell is empty"};

        // Values that are no number are bad cells too: none hides the others. Written first as
        // gids no level has, then put in their place as text.
        const auto text = [](QString data, std::initializer_list<std::pair<quint32, QString>> values) {
            for (const auto& [gid, value] : values)
                data.replace(QString::number(gid), value);
            return data;
        };
        // Both fit into 32 bits and are far above the gids of a level, so replacing their digits
        // changes no other value.
        constexpr quint32 kX = 4000000001u, kAbc = 4000000002u;
        // One marker is used twice and becomes "x" both times, at rows 2 and 23. The empty cell
        // between them is told in its turn, so the messages follow the order in the file and not
        // the kind of fault.
        QTest::newRow("csv values no number among bad cells")
            << tmx(text(rows(with({{2 * 28 + 3, kX}, {4 * 28 + 1, 0}, {7 * 28 + 4, kAbc}, {671, kX}})),
                        {{kX, "x"}, {kAbc, "-1"}}))
            << QStringList{"^a.tmx:8:\\d+: row 2, column 3: 'x' is not a tile number$",
                           "^a.tmx:10:\\d+: row 4, column 1: the cell is empty;",
                           "^a.tmx:13:\\d+: row 7, column 4: '-1' is not a tile number$",
                           "^a.tmx:29:\\d+: row 23, column 27: 'x' is not a tile number$"};
        QStringList hundredValues;
        for (int i = 0; i < 100; ++i)
            hundredValues << QStringLiteral("^a.tmx:%1:\\d+: row %2, column %3: 'x' is not a tile number$")
                                 .arg(6 + i / 28)
                                 .arg(i / 28)
                                 .arg(i % 28);
        // Values that are no number fall under the same limit as cells with a wrong tile: 100
        // listed and 50 counted.
        QTest::newRow("csv 150 values no number: 100 listed, the rest counted")
            << tmx(text(rows([&] {
                            auto cells = gids;
                            std::fill(cells.begin(), cells.begin() + 150, kX);
                            return cells;
                        }()),
                        {{kX, "x"}}))
            << (hundredValues << "^a.tmx: 50 more bad cells, not listed \\(150 in all\\)$");
        // With a row of the wrong length in the data, the stray value is told by line and column
        // only, without naming its row and column in the level.
        QTest::newRow("csv a value no number and a short row")
            << tmx(text(rows(with({{3 * 28 + 1, kX}}), {{11, 27}}), {{kX, "x"}}))
            << QStringList{"^a.tmx:9:\\d+: 'x' is not a tile number$", "^a.tmx:17:1: row 11 has 27 values"};
        // 1001 stray values stand on one line. As the count is off as well, only the first is told
        // and then the count, not a hundred of them.
        QTest::newRow("csv values no number and a count off: the first told")
            << tmx(QStringLiteral("<data encoding=\"csv\">\n") + QStringLiteral("x,").repeated(1000)
                   + QStringLiteral("x\n</data>"))
            << QStringList{"^a.tmx:6:1: 'x' is not a tile number$",
                           "^a.tmx:6:\\d+: the layer has more than 672 cells$"};
        QTest::newRow("csv a value no number before a missing comma")
            << tmx(text(rows(with({{28, kX}, {5 * 28 + 2, kAbc}})), {{kX, "x"}, {kAbc, "1 1"}}))
            << QStringList{"^a.tmx:7:1: 'x' is not a tile number$", "^a.tmx:11:\\d+: a comma is missing after '1'$"};
        // The tiles 3, 30 and 600 are wrong. Tile 600 is row 21, column 12, because 21 * 28 = 588.
        // A reader that stopped at the first value that is no number would miss the other two.
        QTest::newRow("xml tiles no number among bad cells")
            << tmx([&] {
                   QString data = QStringLiteral("<data>\n");
                   for (std::size_t i = 0; i < gids.size(); ++i)
                       data += QStringLiteral("   <tile gid=\"%1\"/>\n")
                                   .arg(i == 3 || i == 600 ? QStringLiteral("three")
                                                           : QString::number(i == 30 ? 17 : gids[i]));
                   return data + QStringLiteral("  </data>");
               }())
            << QStringList{"^a.tmx:\\d+:\\d+: row 0, column 3: 'three' is not a tile number$",
                           "^a.tmx:\\d+:\\d+: row 1, column 2: gid 17 is tile id 16",
                           "^a.tmx:\\d+:\\d+: row 21, column 12: 'three' is not a tile number$"};
        QTest::newRow("json values no number among bad cells")
            << Tmj(TmjLayer("level", "\"data\":"
                                         + text(JsonGids(with({{1, kX}, {30, 17}, {671, kAbc}})),
                                                {{kX, "\"1\""}, {kAbc, "0.5"}})))
                   .toUtf8()
            << QStringList{"^a.tmj:3:\\d+: layers\\[0\\] 'level': row 0, column 1: not a tile number$",
                           "^a.tmj:3:\\d+: layers\\[0\\] 'level': row 1, column 2: gid 17 is tile id 16",
                           "^a.tmj:3:\\d+: layers\\[0\\] 'level': row 23, column 27: not a tile number$"};

        // A row of the wrong length, at its own line: where the count goes wrong, not where the data ends.
        QTest::newRow("csv short row") << tmx(rows(gids, {{11, 27}}))
                                       << QStringList{"^a.tmx:17:1: row 11 has 27 values; a row has 28$"};
        // Finds the column where the 29th value of row 4 must start. Entry 5 of the split text is
        // that row, since entry 0 is the <data> tag. The first 28 values with their commas have
        // some length n; the comma behind them is at column n + 1 and the next value at n + 2.
        const int column29 = rows(gids).split(QLatin1Char('\n'))[5].section(QLatin1Char(','), 0, 27).size() + 2;
        QTest::newRow("csv long row")
            << tmx(rows(gids, {{4, 29}}))
            << QStringList{QStringLiteral("^a.tmx:10:%1: row 4 has 29 values; a row has 28, and this is the 29th$")
                               .arg(column29)};
        // One row is two values short and another one too long. Each is told at its own line, and
        // the count of 671 that they make together is not mentioned.
        QTest::newRow("csv rows short and long")
            << tmx(rows(gids, {{0, 26}, {23, 29}}))
            << QStringList{"^a.tmx:6:1: row 0 has 26 values", "^a.tmx:29:\\d+: row 23 has 29 values"};
        QStringList rowsTold;
        for (int row = 0; row < 100; ++row)
            rowsTold
                << QStringLiteral("^a.tmx:%1:1: row %2 has 27 values; a row has 28$").arg(6 + 2 * row).arg(2 * row);
        // Rows with an even number below 260 are short, which makes 130, and the other 200 are
        // whole. 100 are listed, so 30 are left to count. chopped takes off the comma that
        // repeated leaves at the end.
        QTest::newRow("csv 200 rows of 28 and 130 of 27: 100 listed") << tmx([&] {
            QStringList lines;
            for (int row = 0; row < 330; ++row)
                lines << QStringLiteral("1,").repeated(row % 2 == 0 && row < 260 ? 27 : 28).chopped(1);
            return QStringLiteral("<data encoding=\"csv\">\n") + lines.join(QStringLiteral(",\n"))
                   + QStringLiteral("\n</data>");
        }()) << (rowsTold << "^a.tmx: 30 more faults, not listed$");
        // The last row is removed and the comma before it stays. The remaining rows each have 28
        // values, so none can be blamed, and the total is told instead: 672 - 28 = 644.
        QTest::newRow("csv a row missing")
            << tmx(rows(gids).replace(QRegularExpression("\n[^\n]*\n</data>"), "\n</data>"))
            << QStringList{"^a.tmx:\\d+:\\d+: the layer has 644 cells, a level has 672$"};
    }

    // Everything wrong in the cells of a map is told at once, each at its own place.
    void everyFaultTold()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, messages);
        // The rows have no name column. A content that starts with a brace is JSON, anything else
        // XML, and the file needs the right suffix because Import goes by it.
        const QString path =
            WriteFile(content.startsWith('{') ? QStringLiteral("a.tmj") : QStringLiteral("a.tmx"), content);
        Level level(5);
        FormatError error;
        QStringList notes;
        QVERIFY(!Import(path, level, error, notes));
        QStringList told{error.ToString()};
        for (const FormatError& more : error.More())
            told << more.ToString();
        // Comparing the numbers first means that a message too many fails the test as well, and
        // that the loop below stays inside both lists.
        QCOMPARE(told.size(), messages.size());
        for (qsizetype i = 0; i < messages.size(); ++i)
            QVERIFY2(QRegularExpression(messages[i]).match(told[i]).hasMatch(), qPrintable(told[i]));
    }

    // The four highest bits of a gid are flags: 0x80000000 flips horizontally, 0x40000000
    // vertically, 0x20000000 across the diagonal, and 0x10000000 is the turn of hexagonal maps.
    void flipsDecoded_data()
    {
        QTest::addColumn<quint32>("bits");
        QTest::addColumn<QString>("told");
        // Tiled draws the diagonal flip first, then the horizontal and vertical ones.
        QTest::newRow("X") << 0x80000000u << "flipped horizontally (Tiled's X)";
        QTest::newRow("Y") << 0x40000000u << "flipped vertically (Tiled's Y)";
        QTest::newRow("X and Y") << 0xC0000000u
                                 << "rotated 180° (flipped horizontally and vertically: Tiled's X and Y)";
        // The diagonal flip leaves the top left corner in place, and the horizontal one then moves
        // it to the top right: a quarter turn clockwise. With the vertical flip instead it ends at
        // the bottom left, as in the next row.
        QTest::newRow("Z") << 0xA0000000u << "rotated 90° clockwise (Tiled's Z)";
        QTest::newRow("Shift+Z") << 0x60000000u << "rotated 90° counterclockwise (Tiled's Shift+Z)";
        QTest::newRow("Z, then X") << 0x20000000u
                                   << "flipped across its diagonal (rotated 90° clockwise and flipped horizontally: "
                                      "Tiled's Z, then X)";
        // All three flips together. The pair of X and Y alone is a half turn, so with the diagonal
        // flip the tile is mirrored across the other diagonal.
        QTest::newRow("Z, then Y") << 0xE0000000u
                                   << "flipped across its other diagonal (rotated 90° clockwise and flipped "
                                      "vertically: Tiled's Z, then Y)";
        QTest::newRow("hexagonal") << 0x10000000u << "rotated 120° (a hexagonal map's turn)";
        // The hexagonal bit is told beside the others and does not replace them.
        QTest::newRow("hexagonal and X")
            << 0x90000000u << "flipped horizontally (Tiled's X) and rotated 120° (a hexagonal map's turn)";
    }

    // A flipped or rotated tile is told as what was done to it, with the tile it is, instead of its gid.
    void flipsDecoded()
    {
        QFETCH(quint32, bits);
        QFETCH(QString, told);
        auto gids = GidsOf(Level(5)); // code 0: gid 1
        // Position 40 is row 1, column 12, since 40 - 28 = 12. Gid 8 gives tile 7, and the message
        // must name that tile and not the large number with the flags in it.
        gids[40] = 8 | bits;          // code 7
        const QString path =
            WriteFile(QStringLiteral("flip.tmx"), Tmx(OurTileset() + Layer("level", TmxCsvData(gids))).toUtf8());
        Level level(5);
        FormatError error;
        QStringList notes;
        QVERIFY(!Import(path, level, error, notes));
        // The whole message is compared, not a pattern. Message gives the text without the file
        // name and place that ToString puts in front of it in other tests.
        QCOMPARE(error.Message(), QStringLiteral("row 1, column 12: tile 7 is %1; a level's tiles are never turned: "
                                                 "paint tile 7 there again as the tileset shows it")
                                      .arg(told));
    }

    // What Tiled may write reads as the level; what was left out is told, each at its place.
    void accepted()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QStringList, notes);
        const QString path = WriteFile(name, content);

        Level level(5);
        FormatError error;
        QStringList told;
        QVERIFY2(Import(path, level, error, told), qPrintable(error.ToString()));
        // The level read into has only its number set, so the cells compared here can only have
        // come from the map.
        QVERIFY(level == SeededLevel(5, 99));
        // A note that was not expected is a failure too. A row with an empty list therefore proves
        // that the reader left nothing out in silence or otherwise had something to say.
        QCOMPARE(told.size(), notes.size());
        for (qsizetype i = 0; i < notes.size(); ++i)
            QVERIFY2(QRegularExpression(notes[i]).match(told[i]).hasMatch(), qPrintable(told[i]));
    }

    void filesRead_data()
    {
        QTest::addColumn<QByteArray>("tilesets"); // the map's <tileset> elements
        QTest::addColumn<QStringList>("read");    // the files the map's read reports, in order
        QTest::addColumn<bool>("ok");
        // The firstgids are given out backwards: three sources get 33, 17 and 1. The cells in
        // filesRead are all gid 1 and so belong to the last source, while the others are named but
        // not used.
        const auto refs = [](QStringList sources) {
            QByteArray elements;
            for (qsizetype i = 0; i < sources.size(); ++i)
                elements += QStringLiteral(R"( <tileset firstgid="%1" source="%2"/>)")
                                .arg(1 + 16 * (sources.size() - 1 - i))
                                .arg(sources[i])
                                .toUtf8();
            return elements;
        };
        QTest::newRow("embedded only") << QByteArray(
                                              R"( <tileset firstgid="1" name="zunk" tilecount="16"><properties>)")
                                              + kMarker + "</properties></tileset>"
                                       << QStringList() << true;
        QTest::newRow("one file named three times")
            << refs({"ours.tsx", "ours.tsx", "ours.tsx"}) << QStringList{"ours.tsx"} << true;
        // Three names lead to one file. It is reported once, under the name that came first.
        QTest::newRow("one file by its links")
            << refs({"ours.tsx", "link-to-ours.tsx", "hard-ours.tsx"}) << QStringList{"ours.tsx"} << true;
        QTest::newRow("TSX and JSON") << refs({"ours.tsj", "ours.tsx", "ours.tsj"})
                                      << QStringList{"ours.tsj", "ours.tsx"} << true;
        // A file that was read and then refused is listed as well. What the import read does not
        // depend on whether it could use it.
        QTest::newRow("the file that fails too")
            << refs({"ours.tsx", "bad.tsx"}) << QStringList{"ours.tsx", "bad.tsx"} << false;
    }

    // The maps of one import tell which files besides them they read, each once however many
    // maps name it, with the identity of the file read: what a command compares its outputs with.
    void filesRead()
    {
        QFETCH(QByteArray, tilesets);
        QFETCH(QStringList, read);
        QFETCH(bool, ok);
        const QString path =
            WriteFile(QStringLiteral("read.tmx"),
                      Tmx(QString::fromUtf8(tilesets) + Layer("level", TmxCsvData(GidsOf(Level(5))))).toUtf8());
        // This object lives across both reads below and gathers the files of the whole import. The
        // other tests pass none.
        DiskSideFiles files;
        ImportSource source{path, QStringLiteral("read.tmx"), zunk::test::RomFixture::Read(path), &files};
        Level level(5);
        FormatError error;
        QStringList notes;
        const LevelFormat* tmx = BuiltInFormats().ByName(QStringLiteral("tmx"));
        QCOMPARE(Read(*tmx, source, level, error, notes), ok);
        // A second map of the same import finds the files read already.
        QCOMPARE(Read(*tmx, source, level, error, notes), ok);
        const auto& alsoRead = files.FilesRead();
        QCOMPARE(alsoRead.size(), static_cast<std::size_t>(read.size()));
        for (std::size_t i = 0; i < alsoRead.size(); ++i) {
            QCOMPARE(alsoRead[i].path, m_dir.filePath(read[static_cast<qsizetype>(i)]));
            struct stat st {};
            // stat follows symbolic links, so the numbers are those of the file itself. Device and
            // file number together identify it whatever name was used, which a comparison of paths
            // could not do.
            QVERIFY(::stat(QFile::encodeName(alsoRead[i].path).constData(), &st) == 0);
            QCOMPARE(alsoRead[i].identity.device, static_cast<std::uint64_t>(st.st_dev));
            QCOMPARE(alsoRead[i].identity.file, static_cast<std::uint64_t>(st.st_ino));
        }
    }

    // Each message lists the choices of its own format, so the list for tmj ends without xml. A
    // new layer encoding changes both texts.
    void exportRefused_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QString>("message");
        QTest::newRow("json has no per-tile form")
            << "tmj"
            << "xml"
            << "--encoding: tmj maps have no layer encoding 'xml'; choose csv, base64, zlib, gzip, zstd";
        QTest::newRow("unknown encoding")
            << "tmx"
            << "lzma"
            << "--encoding: tmx maps have no layer encoding 'lzma'; choose csv, base64, zlib, gzip, zstd, xml";
    }

    // An encoding a format cannot write is refused with the choices it has, and no file at all.
    void exportRefused()
    {
        QFETCH(QString, format);
        QFETCH(QString, encoding);
        QFETCH(QString, message);
        ExportOptions options;
        // Settings takes the option as it is given. The refusal is expected from Write, so this
        // line must not throw.
        options.settings = BuiltInFormats().ByName(format)->Settings({{QStringLiteral("--encoding"), encoding}});
        options.fileName = QStringLiteral("level-001.") + format;
        std::vector<OutputFile> files;
        QVERIFY_THROWS_EXCEPTION(FormatError,
                                 BuiltInFormats().ByName(format)->Write(SeededLevel(1, 3), options, files));
        // The macro above shows that the exception is thrown but does not give access to its text,
        // so the same call is made again and caught by hand.
        try {
            BuiltInFormats().ByName(format)->Write(SeededLevel(1, 3), options, files);
        } catch (const FormatError& error) {
            QCOMPARE(error.ToString(), message);
        }
        // Neither of the two refused calls may leave a file in the list, or a command could write
        // half an export.
        QVERIFY(files.empty());
    }

    // Every encoding name is combined with both formats and both ways to store the tileset, except
    // per-tile XML in JSON. The last two columns get the same value, so embedded maps use the
    // symbols look and the others the plain one: both looks are covered without doubling the rows.
    void roundTrip_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<bool>("embed");
        QTest::addColumn<bool>("symbols");
        for (const char* format : {"tmx", "tmj"})
            for (const QString& encoding : TiledEncodingNames())
                for (const bool embed : {false, true}) {
                    if (QLatin1String(format) == QLatin1String("tmj") && encoding == QLatin1String("xml"))
                        continue;
                    QTest::addRow("%s %s %s", format, qPrintable(encoding), embed ? "embedded" : "external")
                        << QString::fromLatin1(format) << encoding << embed << embed;
                }
    }

    // Every export reads back as the same 672 cells, and names its tileset files beside it.
    void roundTrip()
    {
        QFETCH(QString, format);
        QFETCH(QString, encoding);
        QFETCH(bool, embed);
        QFETCH(bool, symbols);
        // The seed comes from the row's own format, encoding and embedding, so rows are tried with
        // different cells instead of one level again and again.
        const Level level = SeededLevel(37, qHash(format + encoding) + embed);
        ExportOptions options;
        // The options are keyed as on the command line. For --embed-tileset the key alone is put
        // in, with an empty value, since it is a switch.
        FormatOptionValues given{{QStringLiteral("--encoding"), encoding}};
        if (embed)
            given[QStringLiteral("--embed-tileset")];
        options.settings = BuiltInFormats().ByName(format)->Settings(given);
        options.look = symbols ? TileLook::Symbols : TileLook::Plain;
        options.romCrc32 = 0x1A2B3C4D;
        // Each row has a folder to itself. The check below that an embedded export writes no
        // tileset file would otherwise find the one from an earlier row.
        const QString folder = QStringLiteral("round/%1-%2-%3").arg(format, encoding).arg(embed);
        const QString map = Export(level, format, folder, options);

        const QString look = symbols ? QStringLiteral("symbols") : QStringLiteral("plain");
        const QString tileset =
            m_dir.filePath(folder + QStringLiteral("/zunk-") + look
                           + (format == QLatin1String("tmx") ? QStringLiteral(".tsx") : QStringLiteral(".tsj")));
        // An embedded tileset is inside the map, so there must be no .tsx or .tsj beside it. The
        // picture is always a file of its own and is checked in both cases.
        QCOMPARE(QFileInfo::exists(tileset), !embed);
        QVERIFY(QFileInfo::exists(m_dir.filePath(folder + QStringLiteral("/zunk-") + look + QStringLiteral(".png"))));
        const QByteArray text = zunk::test::RomFixture::Read(map);
        // Looks for the ROM's CRC32, given above as a number, in the map's text in hexadecimal
        // capitals.
        QVERIFY(text.contains("1A2B3C4D"));

        Level read(37);
        FormatError error;
        QStringList notes;
        std::optional<LevelOrigin> origin;
        QVERIFY2(Import(map, read, error, notes, &origin), qPrintable(error.ToString()));
        // What the program writes itself must read without a single remark, so an export may not
        // contain anything the import would ignore.
        QVERIFY(notes.isEmpty());
        QVERIFY(read == level);
        // The map says which level it was made from, that level's CRC32 and its cells.
        QVERIFY(origin.has_value());
        QCOMPARE(origin->level, 37);
        QCOMPARE(origin->crc32, LevelOrigin::Crc32Of(level));
        // The base is the level as it was exported, cell for cell. The pointer-like value is
        // tested before it is used, because a map may come without a base.
        QVERIFY(origin->base && *origin->base == level);
    }
};

} // namespace

QTEST_GUILESS_MAIN(TiledMaps)
#include "tst_tiledmaps.moc"
