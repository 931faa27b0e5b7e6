// Names that could act on a terminal or on the wording of a message, through every message and
// report of zunk-cli that quotes one: each comes out escaped, on standard error and standard output
// alike, and is never filled into the message's text.
#include <sstream>
#include <streambuf>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include "CliRun.h"
#include "RomFixture.h"

using namespace zunk::test;

namespace {

// Drives zunk-cli through RunCli and compares its text and exit code with tables written by hand.
// HostileNames feeds two of the four tests: one crosses it with a table of command lines, the
// other puts each name through the JSON report. Every test builds its own RomFixture and fills the
// table's placeholders there, because the folder is known only while the test runs. The layer test
// takes the longer way: it exports a map, spoils it under a layer name full of markers, and
// imports it.
struct HostileName {
    const char* row;
    QString raw;     // in the file name or argument
    QString escaped; // as every message and report shows it
};

const QList<HostileName>& HostileNames()
{
    // The doubled backslashes make the expected text plain characters: ESC comes out as the four
    // characters \x1B. The C1 row is built from two pieces because a hex escape takes every hex
    // digit after it: "\x9B1m" in one literal would be U+09B1 and an m. Only the marker row has
    // equal raw and escaped text.
    static const QList<HostileName> names{
        {"ESC sequence", QStringLiteral("\x1B[31m"), QStringLiteral("\\x1B[31m")},
        {"BEL", QStringLiteral("\a"), QStringLiteral("\\x07")},
        {"CR", QStringLiteral("\r"), QStringLiteral("\\r")},
        {"newline", QStringLiteral("\n"), QStringLiteral("\\n")},
        {"DEL", QStringLiteral("\x7F"), QStringLiteral("\\x7F")},
        {"C1 CSI", QString(QChar(0x9B)) + QStringLiteral("1m"), QStringLiteral("\\x9B1m")},
        {"arg markers", QStringLiteral("%1 %2 %L3"), QStringLiteral("%1 %2 %L3")},
    };
    return names;
}

// A stream that takes nothing, as a closed pipe or a full disk leaves standard output.
class RefusingBuffer : public std::streambuf {
protected:
    // No buffer is set, so a single character put into the stream lands here; eof makes the
    // ostream set its badbit.
    int_type overflow(int_type) override { return traits_type::eof(); }
    // Taking fewer characters than offered is also a failed write for the ostream.
    std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

CliResult RunCliWithBrokenOutput(const QStringList& arguments)
{
    // Declared before the stream, which keeps a pointer to it and so has to be destroyed first.
    RefusingBuffer refusing;
    std::ostream out(&refusing);
    return zunk::test::RunCliTo(arguments, out);
}

// The first control character (C0 but the line ends, DEL or C1) in a text, or -1.
qsizetype RawControl(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        // UTF-16 units are enough: the controls sought all lie below U+00A0, and surrogate halves
        // start at U+D800. Line feeds pass because reports are made of lines, so a newline left
        // raw in a name is caught by the comparison with the escaped fragment, not here. A tab
        // counts as a control.
        const char16_t c = text[i].unicode();
        if ((c < 0x20 && c != u'\n') || (c >= 0x7F && c <= 0x9F))
            return i;
    }
    return -1;
}

// An IPS patch of one record at `offset`.
QByteArray IpsRecord(quint32 offset, const QByteArray& data)
{
    // The offset takes three bytes and the size two, high byte first, each cast keeping the low
    // eight bits. Offset 54544 is 0xD510, so it becomes 00 D5 10, and one byte of data gives the
    // size 00 01. The offset must stay below 2^24 and the data below 65536 bytes; empty data would
    // not do, since IPS reads size 0 as a run-length record.
    QByteArray patch("PATCH");
    patch += char(offset >> 16);
    patch += char(offset >> 8);
    patch += char(offset);
    patch += char(data.size() >> 8);
    patch += char(data.size());
    return patch + data + QByteArray("EOF");
}

} // namespace

class TestShownNames : public QObject {
    Q_OBJECT

private slots:
    // Qt Test finds a test's rows by name, the test's own plus _data, so the two slots of a pair
    // have to be renamed together.
    void namesAreEscapedInEveryMessage_data();
    void namesAreEscapedInEveryMessage();
    void namesNotValidUtf8AreShownAsBefore_data();
    void namesNotValidUtf8AreShownAsBefore();
    void infoJsonStaysJsonAndHoldsNoRawControl_data();
    void infoJsonStaysJsonAndHoldsNoRawControl();
    void layerNamesAreNotFilledIn_data();
    void layerNamesAreNotFilledIn();
};

void TestShownNames::namesAreEscapedInEveryMessage_data()
{
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QStringList>("arguments"); // {N}: the raw name; {dir}: the fixture's folder
    QTest::addColumn<bool>("brokenOutput");     // standard output refuses every byte
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("stream");        // "out" or "err"
    QTest::addColumn<QStringList>("fragments"); // {E}: the escaped name

    // The fixture: rom.nes, other.nes (3 bytes longer), two 100-byte files, a BPS patch from rom to
    // other and an IPS patch whose record lies past rom's end; every name starts with the name.
    struct Site {
        const char* row;
        QStringList arguments;
        bool brokenOutput;
        int code;
        const char* stream;
        QStringList fragments;
    };
    // Thirteen sites by seven names give 91 rows. Exit code 2 goes with refused arguments and lost
    // output, 1 with a patch that does not fit or files that differ, 0 with the rest, the growth
    // warning included. Fragments stop before values such as a CRC32, and a line break at either
    // end pins where the line starts or stops.
    const QList<Site> sites{
        {"not a command", {"{N}x"}, false, 2, "err", {"zunk-cli: '{E}x' is not a command (see zunk-cli --help)\n"}},
        {"argument CLI11 did not expect",
         {"info", "{dir}/{N}rom.nes", "{N}extra"},
         false,
         2,
         "err",
         {"not expected: {E}extra (see zunk-cli info --help)\n"}},
        {"option CLI11 does not know",
         {"info", "{dir}/{N}rom.nes", "--{N}"},
         false,
         2,
         "err",
         {"--{E} (see zunk-cli info --help)\n"}},
        {"growth warning of patch apply",
         {"patch", "apply", "{dir}/{N}rom.nes", "{dir}/{N}grow.ips", "-o", "{dir}/{N}out.nes"},
         false,
         0,
         "err",
         {"zunk-cli: {dir}/{E}grow.ips: its records reach past the end of {dir}/{E}rom.nes (54544 bytes)"}},
        {"standard output lost after a write",
         {"patch", "apply", "{dir}/{N}rom.nes", "{dir}/{N}fix.bps", "-o", "{dir}/{N}out.nes"},
         true,
         2,
         "err",
         {"zunk-cli: standard output could not be written; {dir}/{E}out.nes was written\n"}},
        {"diff: a level beyond both files",
         {"diff", "{dir}/{N}short.nes", "{dir}/{N}short2.nes", "112"},
         false,
         2,
         "err",
         {"beyond the end of both files ({dir}/{E}short.nes has 100 bytes, {dir}/{E}short2.nes has 100)\n"}},
        {"info: file", {"info", "{dir}/{N}rom.nes"}, false, 0, "out", {"file:                  {E}rom.nes\nsize:"}},
        {"patch create: wrote",
         {"patch", "create", "{dir}/{N}rom.nes", "{dir}/{N}other.nes", "-o", "{dir}/{N}new.ips"},
         false,
         0,
         "out",
         {"wrote {dir}/{E}new.ips: IPS patch, "}},
        {"patch apply: wrote",
         {"patch", "apply", "{dir}/{N}rom.nes", "{dir}/{N}fix.bps", "-o", "{dir}/{N}out.nes"},
         false,
         0,
         "out",
         {"wrote {dir}/{E}out.nes: 54547 bytes, CRC32 "}},
        {"patch info: fits",
         {"patch", "info", "{dir}/{N}fix.bps", "{dir}/{N}rom.nes"},
         false,
         0,
         "out",
         {"\nfits {dir}/{E}rom.nes: yes (size and CRC32 match)\n"}},
        {"patch info: fits, but grows",
         {"patch", "info", "{dir}/{N}grow.ips", "{dir}/{N}rom.nes"},
         false,
         0,
         "out",
         {"\nfits {dir}/{E}rom.nes: yes, but its records reach past the end of {dir}/{E}rom.nes (54544 bytes)"}},
        {"patch info: does not fit",
         {"patch", "info", "{dir}/{N}fix.bps", "{dir}/{N}short.nes"},
         false,
         1,
         "out",
         {"\nfits {dir}/{E}short.nes: no: "}},
        {"diff: sizes differ",
         {"diff", "{dir}/{N}rom.nes", "{dir}/{N}other.nes"},
         false,
         1,
         "out",
         {"sizes differ: {dir}/{E}rom.nes has 54544 bytes, {dir}/{E}other.nes has 54547\n"}},
    };
    for (const HostileName& name : HostileNames())
        for (const Site& site : sites) {
            QStringList fragments;
            // Replaces in a copy, as replace() works in place and the site's fragments serve the
            // next name too. {dir} stays for the test to fill.
            for (const QString& fragment : site.fragments)
                fragments << QString(fragment).replace(QStringLiteral("{E}"), name.escaped);
            // Rows are labelled with the name's description, which keeps control characters out of
            // the test log. The values must follow the order of the columns above.
            QTest::addRow("%s, %s", site.row, name.row) << name.raw << site.arguments << site.brokenOutput << site.code
                                                        << QString::fromLatin1(site.stream) << fragments;
        }
}

void TestShownNames::namesAreEscapedInEveryMessage()
{
    QFETCH(QString, raw);
    QFETCH(QStringList, arguments);
    QFETCH(bool, brokenOutput);
    QFETCH(int, code);
    QFETCH(QString, stream);
    QFETCH(QStringList, fragments);

    RomFixture f;
    const QByteArray rom = RomFixture::MakeBytes(kFullRomSize, 3);
    f.Write(raw + QStringLiteral("rom.nes"), rom);
    f.Write(raw + QStringLiteral("other.nes"), rom + QByteArray("ZNK"));
    // Two files of 100 bytes: too short for level 112, and of the wrong size for the BPS patch.
    f.Write(raw + QStringLiteral("short.nes"), rom.left(100));
    f.Write(raw + QStringLiteral("short2.nes"), rom.left(100));
    // The last byte of rom.nes is at 54543, so a record at 54544 starts just past the end and
    // makes the file grow by one byte.
    f.Write(raw + QStringLiteral("grow.ips"), IpsRecord(quint32(kFullRomSize), QByteArray("Z")));
    QString dir = f.Path(QStringLiteral("x"));
    dir.chop(1); // the folder, with its slash
    // Takes its text by value because replace() changes it. The slash belongs to the placeholder,
    // as dir brings its own; a doubled one would no longer match the messages. Plain replacement,
    // unlike arg(), leaves a name's %1 as it is.
    const auto expand = [&](QString text) {
        return text.replace(QStringLiteral("{N}"), raw).replace(QStringLiteral("{dir}/"), dir);
    };
    // The patch is made by zunk-cli itself from the two files just written, so it has to follow
    // them. It is made for every row, used or not.
    const CliResult made = RunCli({"patch", "create", expand("{dir}/{N}rom.nes"), expand("{dir}/{N}other.nes"), "-o",
                                   expand("{dir}/{N}fix.bps")});
    QCOMPARE(made.code, 0);

    QStringList expanded;
    for (const QString& argument : arguments)
        expanded << expand(argument);
    const CliResult result = brokenOutput ? RunCliWithBrokenOutput(expanded) : RunCli(expanded);
    const QString out = QString::fromUtf8(result.out);
    // Only one stream is searched for the fragments; both are searched for raw controls below.
    const QString& text = stream == QLatin1String("out") ? out : result.err;
    for (const QString& fragment : fragments) {
        const QString wanted = QString(fragment).replace(QStringLiteral("{dir}/"), dir);
        // Both texts go into one arg() call, which fills the markers in a single pass. Chained
        // calls would fill the %2 of a hostile name.
        QVERIFY2(text.contains(wanted), qPrintable(QStringLiteral("wanted %1\nin %2").arg(wanted, text)));
    }
    QVERIFY2(RawControl(out) < 0, qPrintable(out));
    QVERIFY2(RawControl(result.err) < 0, qPrintable(result.err));
    // Compared last, so that a wrong message is reported with its text before a wrong code ends
    // the test.
    QCOMPARE(result.code, code);
}

// A name that is no UTF-8 is refused as a path, its bytes shown as \xNN; a command that is none is
// read as the text it decodes to. Neither changes with the escaping of everything else.
void TestShownNames::namesNotValidUtf8AreShownAsBefore_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");

    // 0xFF occurs in no UTF-8 text. The path's bytes are expected in lower-case hex, unlike the
    // upper-case \x1B of the escaped names.
    QTest::newRow("a path") << QStringList{"info", "x@xFF@x1B.nes"}
                            << "zunk-cli: x\\xff\\x1b.nes: the name is not valid in the system's encoding";
    // Here the bad byte decodes to U+FFFD, which is printable and stays, while the ESC after it is
    // escaped as in other text.
    QTest::newRow("a command") << QStringList{
        "@xFF@x1B"} << QStringLiteral("zunk-cli: '") + QChar(0xFFFD) + QStringLiteral("\\x1B' is not a command");
}

void TestShownNames::namesNotValidUtf8AreShownAsBefore()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);

    const CliResult result = RunCli(arguments);
    // Only the start is compared; what follows the message is left open.
    QVERIFY2(result.err.startsWith(message), qPrintable(result.err));
    QCOMPARE(result.code, 2);
}

void TestShownNames::infoJsonStaysJsonAndHoldsNoRawControl_data()
{
    // No escaped form is needed: a JSON reader has to get the raw name back.
    QTest::addColumn<QString>("raw");
    for (const HostileName& name : HostileNames())
        QTest::newRow(name.row) << name.raw;
}

void TestShownNames::infoJsonStaysJsonAndHoldsNoRawControl()
{
    QFETCH(QString, raw);

    RomFixture f;
    // The umlauts are there to show that printable letters beyond ASCII survive beside the control
    // characters.
    const QString name = raw + QStringLiteral(" \u00DCr\u00FCn.nes");
    const CliResult result = RunCli({"info", f.WriteRom(name, kFullRomSize), "--json"});
    QCOMPARE(result.code, 0);
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(result.out, &error);
    QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
    QCOMPARE(json.object().value(QStringLiteral("file")).toString(), name);
    // Parsing alone would not be enough: JSON's grammar lets DEL and the C1 controls stand
    // unescaped in a string.
    QVERIFY2(RawControl(QString::fromUtf8(result.out)) < 0, result.out.constData());
}

// A layer's name is quoted into the message about the layer, never read as its wording: "%2" in it
// stays "%2" where the layer's width would otherwise go.
void TestShownNames::layerNamesAreNotFilledIn_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("fault"); // what is wrong with the layer named below
    QTest::addColumn<QString>("message");

    QTest::newRow("tmx, the layer's width") << "tmx"
                                            << "width"
                                            << ": layer 'level %2 x %3 tiles; fine; %4' is 30 x 24 tiles; a level is "
                                               "28 x 24\n";
    QTest::newRow("tmj, the layer's width")
        << "tmj"
        << "width"
        << ": layers[0] 'level %2 x %3 tiles; fine; %4' is 30 x 24 tiles; a level is 28 x 24\n";
    QTest::newRow("tmj, a cell that is no number")
        << "tmj"
        << "cell"
        << ": layers[0] 'level %2 x %3 tiles; fine; %4': row 0, column 1: not a tile number\n";
}

void TestShownNames::layerNamesAreNotFilledIn()
{
    QFETCH(QString, format);
    QFETCH(QString, fault);
    QFETCH(QString, message);

    RomFixture f;
    const QString rom = f.WriteRom(QStringLiteral("game.nes"), kFullRomSize);
    QCOMPARE(RunCli({"export", rom, "5", "-f", format, "-o", f.Path(QStringLiteral("maps/"))}).code, 0);
    const QString mapPath = f.Path(QStringLiteral("maps/level-005.") + format);
    QByteArray map = RomFixture::Read(mapPath);
    const QString name = QStringLiteral("level %2 x %3 tiles; fine; %4");
    if (format == QLatin1String("tmx")) {
        // Matching on the name and width together changes the layer's width and not the map's. The
        // cells still form 28 columns, so the width must be what the import complains about.
        // Should the export write these attributes differently, nothing is replaced and the check
        // of the message fails.
        map.replace("name=\"level\" width=\"28\"", "name=\"" + name.toUtf8() + "\" width=\"30\"");
    } else {
        // Qt's JSON values are copies, so each changed part is put back into its parent: data into
        // the layer, the layer into the array, the array into the map.
        QJsonObject object = QJsonDocument::fromJson(map).object();
        QJsonArray layers = object.value(QStringLiteral("layers")).toArray();
        QJsonObject layer = layers[0].toObject();
        layer[QStringLiteral("name")] = name;
        if (fault == QLatin1String("width")) {
            layer[QStringLiteral("width")] = 30;
        } else {
            QJsonArray data = layer.value(QStringLiteral("data")).toArray();
            // Index 1 of a layer 28 wide is row 0, column 1, the place the expected message names.
            data[1] = QStringLiteral("x");
            layer[QStringLiteral("data")] = data;
        }
        layers[0] = layer;
        object[QStringLiteral("layers")] = layers;
        map = QJsonDocument(object).toJson();
    }
    f.Write(QStringLiteral("maps/level-005.") + format, map);

    const CliResult result = RunCli({"import", rom, "5", mapPath});
    QVERIFY2(result.err.contains(message), qPrintable(result.err));
    QCOMPARE(result.code, 2);
}

QTEST_GUILESS_MAIN(TestShownNames)
#include "tst_shownnames.moc"
