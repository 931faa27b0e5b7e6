// Exports into a folder that holds an export already, as a designer's workspace does: files
// already as the export writes them are left alone, maps still as exported follow the ROM, edited
// ones are never replaced unasked, the world file gathers every level at its own place, and the
// Tiled project's commands, split and substituted as Tiled does, import the map open in it.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <random>

#include "CliRun.h"
#include "RomFixture.h"

using zunk::test::Arg;
using zunk::test::Args;
using zunk::test::CliResult;
using zunk::test::OffsetOf;
using zunk::test::RomFixture;
using zunk::test::RunCli;

namespace {

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Paints the first cell of a level file with another code, as a designer would: the first CSV
// value of a TMX layer, the first element of a JSON layer, the first digit of a text's first row.
bool Paint(const QString& path)
{
    QString text = QString::fromUtf8(RomFixture::Read(path));
    const QRegularExpression first(
        path.endsWith(QLatin1String(".tmx"))   ? QStringLiteral("<data encoding=\"csv\">\\s*(\\d+)")
        : path.endsWith(QLatin1String(".tmj")) ? QStringLiteral("\"data\":\\s*\\[\\s*(\\d+)")
                                               : QStringLiteral("(?m)^([0-9A-F])[0-9A-F]{27}$"));
    const auto match = first.match(text);
    if (!match.hasMatch())
        return false;
    const bool hex = path.endsWith(QLatin1String(".txt"));
    const QString old = match.captured(1);
    const QString other = hex ? (old == QLatin1String("0") ? QStringLiteral("1") : QStringLiteral("0"))
                              : (old == QLatin1String("1") ? QStringLiteral("2") : QStringLiteral("1"));
    text.replace(match.capturedStart(1), match.capturedLength(1), other);
    return WriteFile(path, text.toUtf8());
}

// What happens to the folder and the ROM between the two exports, each a letter:
// r: level 5 changes in the ROM; p: level-005's first cell is painted; t: the tileset is edited;
// l: an object layer is added to level-005.tmx (its cells untouched), e: one named with an
// escape sequence to level-005.tmj; w: the world is saved by Tiled; i: level-005 is imported.
bool Change(const RomFixture& f, const QString& what, const QString& levelFile, QString& why)
{
    if (what.contains(QLatin1Char('r'))) {
        QByteArray rom = RomFixture::Read(f.Path(QStringLiteral("game.nes")));
        rom[OffsetOf(5) + 7] = static_cast<char>(rom[OffsetOf(5) + 7] ^ 0x11);
        if (!WriteFile(f.Path(QStringLiteral("game.nes")), rom))
            return why = QStringLiteral("the ROM"), false;
    }
    if (what.contains(QLatin1Char('p')) && !Paint(levelFile))
        return why = QStringLiteral("no cell to paint in ") + levelFile, false;
    if (what.contains(QLatin1Char('t'))) {
        const QString tileset = f.Path(QStringLiteral("out/zunk-plain.tsx"));
        if (!WriteFile(tileset, RomFixture::Read(tileset) + "<!-- the designer's -->\n"))
            return why = tileset, false;
    }
    if (what.contains(QLatin1Char('l'))) {
        QByteArray map = RomFixture::Read(levelFile);
        map.replace("</map>", " <objectgroup id=\"2\" name=\"notes\"/>\n</map>");
        if (!WriteFile(levelFile, map))
            return why = levelFile, false;
    }
    if (what.contains(QLatin1Char('e'))) {
        QByteArray map = RomFixture::Read(levelFile);
        const qsizetype layers = map.indexOf("\"layers\": [");
        if (layers < 0)
            return why = QStringLiteral("no layers in ") + levelFile, false;
        map.insert(layers + 11, R"( {"type": "objectgroup", "id": 2, "name": "\u001b[31mred", "objects": [],
            "opacity": 1, "visible": true, "x": 0, "y": 0},)");
        if (!WriteFile(levelFile, map))
            return why = levelFile, false;
    }
    if (what.contains(QLatin1Char('w'))) {
        // Saved by Tiled after level 5 was moved: its own layout, every map still there.
        const QString path = f.Path(QStringLiteral("out/levels.world"));
        QJsonObject world = QJsonDocument::fromJson(RomFixture::Read(path)).object();
        QJsonArray maps = world.value(QStringLiteral("maps")).toArray();
        QJsonObject moved = maps.at(0).toObject();
        moved.insert(QStringLiteral("x"), 3000);
        maps.replace(0, moved);
        world.insert(QStringLiteral("maps"), maps);
        if (!WriteFile(path, QJsonDocument(world).toJson(QJsonDocument::Compact)))
            return why = path, false;
    }
    if (what.contains(QLatin1Char('i'))) {
        const CliResult imported = RunCli({"import", f.Path(QStringLiteral("game.nes")), "5", levelFile});
        if (imported.code != 0)
            return why = imported.err, false;
    }
    return true;
}

// The bytes a fresh export of these levels writes to a file of that name.
QByteArray Fresh(const RomFixture& f, const QStringList& args, const QString& name)
{
    const QString folder = f.Path(QStringLiteral("fresh-%1").arg(std::rand()));
    QStringList fresh = Args(args, f);
    fresh.removeAll(QStringLiteral("--force"));
    fresh.removeAll(QStringLiteral("--force-edited"));
    const CliResult result = RunCli(QStringList{QStringLiteral("export"), f.Path(QStringLiteral("game.nes"))}
                                    << fresh << QStringLiteral("-o") << folder);
    return result.code == 0 ? RomFixture::Read(QDir(folder).filePath(name)) : QByteArray("export failed");
}

QStringList WorldFiles(const QByteArray& world)
{
    QStringList names;
    for (const QJsonValue& map : QJsonDocument::fromJson(world).object().value(QStringLiteral("maps")).toArray())
        names << map.toObject().value(QStringLiteral("fileName")).toString();
    return names;
}

} // namespace

class TestWorkspace : public QObject {
    Q_OBJECT

private slots:
    void exportIntoAnExport_data();
    void exportIntoAnExport();
    void worldGathersEveryLevelAtItsPlace_data();
    void worldGathersEveryLevelAtItsPlace();
    void worldKeepsWhatTheDesignerMoved();
    void projectCommandsImportAsTiledRunsThem_data();
    void projectCommandsImportAsTiledRunsThem();
    void projectRefusals_data();
    void projectRefusals();
};

void TestWorkspace::exportIntoAnExport_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("first");      // the levels of the first export
    QTest::addColumn<QString>("change");     // see Change
    QTest::addColumn<QStringList>("second"); // the second export's levels and flags
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("out"); // lines standard output must hold
    QTest::addColumn<QString>("err");     // what standard error must hold (empty: nothing)
    QTest::addColumn<bool>("replaced");   // level-005 afterwards is a fresh export's, not what it was

    const QString edited = QStringLiteral("@out/level-005.%1: already exists and it was edited since it was exported "
                                          "(its cells differ from its level-crc32); nothing was written "
                                          "(--force-edited replaces it)");
    const QString plain = QStringLiteral("already exists; nothing was written (--force replaces it)");
    QTest::newRow("the same export again leaves every file")
        << "tmx"
        << "5-6"
        << "" << QStringList{"5-6"} << 0
        << QStringList{"left @out/level-005.tmx: already as this export writes it",
                       "left @out/zunk-plain.tsx: already as this export writes it",
                       "left @out/zunk-plain.png: already as this export writes it",
                       "left @out/levels.world: already as this export writes it"}
        << "" << false;
    QTest::newRow("a world Tiled saved, holding every level, is left")
        << "tmx"
        << "5-6"
        << "w" << QStringList{"5"} << 0 << QStringList{"left @out/levels.world: already as this export writes it"} << ""
        << false;
    QTest::newRow("another level beside: the tileset is left")
        << "tmx"
        << "5"
        << "" << QStringList{"6"} << 0 << QStringList{"left @out/zunk-plain.tsx: already as this export writes it"}
        << "" << false;
    QTest::newRow("an edited tileset is refused")
        << "tmx"
        << "5"
        << "t" << QStringList{"6"} << 2 << QStringList{} << "@out/zunk-plain.tsx: " + plain << false;
    QTest::newRow("--force replaces the tileset")
        << "tmx"
        << "5"
        << "t" << QStringList{"6", "--force"} << 0
        << QStringList{"replaced @out/zunk-plain.tsx (--force): differs from what this export writes"} << "" << false;
    QTest::newRow("--force for the tileset leaves an edited map")
        << "tmx"
        << "5"
        << "tp" << QStringList{"5", "--force"} << 2 << QStringList{} << edited.arg("tmx") << false;
    QTest::newRow("--force-edited replaces the edited map")
        << "tmx"
        << "5"
        << "p" << QStringList{"5", "--force-edited"} << 0
        << QStringList{"replaced @out/level-005.tmx (--force-edited): it was edited since it was exported"} << ""
        << true;
    QTest::newRow("a map as exported follows the ROM")
        << "tmx"
        << "5"
        << "r" << QStringList{"5"} << 0 << QStringList{"replaced @out/level-005.tmx: as exported, not edited since"}
        << "" << true;
    // Its cells are the ROM's now: the new export takes a fresh base, and nothing is lost.
    QTest::newRow("a map painted and imported is replaced")
        << "tmx"
        << "5"
        << "pi" << QStringList{"5"} << 0
        << QStringList{"replaced @out/level-005.tmx: its cells are the level as the ROM holds it"} << "" << true;
    // Imported beside others' cells: the map is not the ROM's level, yet all its edits are in it.
    QTest::newRow("a map painted and merged into a changed level is replaced")
        << "tmx"
        << "5"
        << "rpi" << QStringList{"5"} << 0
        << QStringList{"replaced @out/level-005.tmx: its edits are all in the level as the ROM holds it (imported)"}
        << "" << true;
    QTest::newRow("text painted and merged into a changed level is replaced")
        << "txt"
        << "5"
        << "rpi" << QStringList{"5"} << 0
        << QStringList{"replaced @out/level-005.txt: its edits are all in the level as the ROM holds it (imported)"}
        << "" << true;
    QTest::newRow("a painted map is refused, its level changed or not")
        << "tmx"
        << "5"
        << "rp" << QStringList{"5"} << 2 << QStringList{} << edited.arg("tmx") << false;
    QTest::newRow("a map with another layer is refused")
        << "tmx"
        << "5"
        << "rl" << QStringList{"5"} << 2 << QStringList{}
        << "@out/level-005.tmx: already exists and it holds more than the level: " << false;
    // The reason quotes the layer's name, escaped as every name a message quotes.
    QTest::newRow("--force-edited over another layer, its name escaped")
        << "tmj"
        << "5"
        << "re" << QStringList{"5", "--force-edited"} << 0
        << QStringList{"replaced @out/level-005.tmj (--force-edited): it holds more than the level: ", "\\x1B[31mred"}
        << "" << true;
    // Every map names the whole ROM's CRC32: a change anywhere in it makes every map follow.
    QTest::newRow("JSON as exported follows the ROM")
        << "tmj"
        << "5-6"
        << "r" << QStringList{"5-6"} << 0
        << QStringList{"replaced @out/level-005.tmj: as exported, not edited since",
                       "replaced @out/level-006.tmj: its cells are the level as the ROM holds it"}
        << "" << true;
    QTest::newRow("JSON painted is refused")
        << "tmj"
        << "5"
        << "rp" << QStringList{"5"} << 2 << QStringList{} << edited.arg("tmj") << false;
    QTest::newRow("text as exported follows the ROM")
        << "txt"
        << "5"
        << "r" << QStringList{"5"} << 0 << QStringList{"replaced @out/level-005.txt: as exported, not edited since"}
        << "" << true;
    QTest::newRow("text edited is refused")
        << "txt"
        << "5"
        << "rp" << QStringList{"5"} << 2 << QStringList{} << edited.arg("txt") << false;
    // The 336 bytes have no room to say what they were made from: replaced only when asked.
    QTest::newRow("bin is refused") << "bin"
                                    << "5"
                                    << "r" << QStringList{"5"} << 2 << QStringList{} << "@out/level-005.bin: " + plain
                                    << false;
}

void TestWorkspace::exportIntoAnExport()
{
    QFETCH(QString, format);
    QFETCH(QString, first);
    QFETCH(QString, change);
    QFETCH(QStringList, second);
    QFETCH(int, code);
    QFETCH(QStringList, out);
    QFETCH(QString, err);
    QFETCH(bool, replaced);

    RomFixture f;
    f.WriteRom(QStringLiteral("game.nes"), zunk::test::kTypicalRomSize, 3);
    const QStringList head{"export", "@rom", "-f", format, "-o", "@out"};
    const CliResult made = RunCli(Args(QStringList(head) << first, f));
    QVERIFY2(made.code == 0, qPrintable(made.err));
    const QString levelFile = f.Path(QStringLiteral("out/level-005.") + format);
    QString why;
    QVERIFY2(Change(f, change, levelFile, why), qPrintable(why));
    const QStringList namesBefore = QDir(f.Path(QStringLiteral("out"))).entryList(QDir::Files, QDir::Name);
    std::vector<QByteArray> before;
    for (const QString& name : namesBefore)
        before.push_back(RomFixture::Read(f.Path(QStringLiteral("out/") + name)));

    const CliResult result = RunCli(Args(QStringList(head) << second, f));
    QVERIFY2(result.code == code, qPrintable(result.err + QString::fromUtf8(result.out)));
    if (err.isEmpty())
        QCOMPARE(result.err, QString());
    else
        QVERIFY2(result.err.contains(Arg(err, f)), qPrintable(result.err));
    QVERIFY(!result.out.contains('\x1b') && !result.err.contains(QLatin1Char('\x1b')));
    const QStringList lines = QString::fromUtf8(result.out).split(QLatin1Char('\n'));
    for (const QString& line : out)
        QVERIFY2(lines.contains(Arg(line, f)) || result.out.contains(Arg(line, f).toUtf8()),
                 qPrintable(QString::fromUtf8(result.out)));

    const QStringList levels = second.filter(QRegularExpression(QStringLiteral("^[0-9]")));
    const QByteArray now = RomFixture::Read(levelFile);
    if (replaced)
        QCOMPARE(now, Fresh(f, QStringList{"-f", format} << levels, QFileInfo(levelFile).fileName()));
    if (code != 0) {
        // Nothing written: every name as it was, no new one.
        QCOMPARE(QDir(f.Path(QStringLiteral("out"))).entryList(QDir::Files, QDir::Name), namesBefore);
        for (std::size_t i = 0; i < before.size(); ++i)
            QCOMPARE(RomFixture::Read(f.Path(QStringLiteral("out/") + namesBefore[static_cast<qsizetype>(i)])),
                     before[i]);
    } else if (!replaced && namesBefore.contains(QFileInfo(levelFile).fileName())) {
        QCOMPARE(now, before[static_cast<std::size_t>(namesBefore.indexOf(QFileInfo(levelFile).fileName()))]);
    }
}

void TestWorkspace::worldGathersEveryLevelAtItsPlace_data()
{
    QTest::addColumn<QStringList>("exports"); // one after another into one folder
    QTest::addColumn<QString>("atOnce");      // the one export whose world they must give

    QTest::newRow("5-6, then 7-8") << QStringList{"5-6", "7-8"} << "5-8";
    QTest::newRow("7-8, then 5-6") << QStringList{"7-8", "5-6"} << "5-8";
    QTest::newRow("one level joins a world") << QStringList{"1-2", "9"} << "1,2,9";
    QTest::newRow("an export again adds nothing") << QStringList{"3-4", "3-4", "4"} << "3-4";
    // Every level, in 28 exports of 4 in a shuffled order.
    QStringList shuffled;
    for (int from = 1; from <= 112; from += 4)
        shuffled << QStringLiteral("%1-%2").arg(from).arg(from + 3);
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
    QTest::newRow("all 112 in any order") << shuffled << "all";
}

void TestWorkspace::worldGathersEveryLevelAtItsPlace()
{
    QFETCH(QStringList, exports);
    QFETCH(QString, atOnce);
    RomFixture f;
    f.WriteRom(QStringLiteral("game.nes"), zunk::test::kFullRomSize, 4);
    for (const QString& levels : exports) {
        const CliResult result = RunCli(Args({"export", "@rom", levels, "-f", "tmx", "-o", "@out"}, f));
        QVERIFY2(result.code == 0, qPrintable(levels + QLatin1String(": ") + result.err));
    }
    const QByteArray merged = RomFixture::Read(f.Path(QStringLiteral("out/levels.world")));
    const QByteArray expected = Fresh(f, {atOnce, "-f", "tmx"}, QStringLiteral("levels.world"));
    QCOMPARE(WorldFiles(merged), WorldFiles(expected));
    QCOMPARE(merged, expected);
}

// A designer may move maps in Tiled's world and save it: what is there stays, a new level goes to
// its place, or after the 112 levels' places when a moved map covers it. A world file that is not
// one, with --force, gives way to the new levels' world.
void TestWorkspace::worldKeepsWhatTheDesignerMoved()
{
    RomFixture f;
    f.WriteRom(QStringLiteral("game.nes"), zunk::test::kFullRomSize, 4);
    QCOMPARE(RunCli(Args({"export", "@rom", "5-6", "-f", "tmx", "-o", "@out"}, f)).code, 0);
    const QString worldPath = f.Path(QStringLiteral("out/levels.world"));
    QJsonObject world = QJsonDocument::fromJson(RomFixture::Read(worldPath)).object();
    QJsonArray maps = world.value(QStringLiteral("maps")).toArray();
    QJsonObject moved = maps.at(0).toObject();
    moved.insert(QStringLiteral("x"), 0); // level 5 onto level 1's place
    maps.replace(0, moved);
    world.insert(QStringLiteral("maps"), maps);
    world.insert(QStringLiteral("onlyShowAdjacentMaps"), true);
    QVERIFY(WriteFile(worldPath, QJsonDocument(world).toJson()));

    const CliResult result = RunCli(Args({"export", "@rom", "1,7", "-f", "tmx", "-o", "@out"}, f));
    QVERIFY2(result.code == 0, qPrintable(result.err));
    const QJsonObject merged = QJsonDocument::fromJson(RomFixture::Read(worldPath)).object();
    QCOMPARE(merged.value(QStringLiteral("onlyShowAdjacentMaps")).toBool(), true);
    QMap<QString, QPoint> places;
    for (const QJsonValue& value : merged.value(QStringLiteral("maps")).toArray()) {
        const QJsonObject map = value.toObject();
        places.insert(map.value(QStringLiteral("fileName")).toString(),
                      QPoint(map.value(QStringLiteral("x")).toInt(), map.value(QStringLiteral("y")).toInt()));
    }
    const QMap<QString, QPoint> expected{
        {QStringLiteral("level-005.tmx"), QPoint(0, 0)},
        {QStringLiteral("level-006.tmx"), QPoint(5 * 464, 0)},
        {QStringLiteral("level-007.tmx"), QPoint(6 * 464, 0)},
        {QStringLiteral("level-001.tmx"), QPoint(0, 14 * 400)}, // the first free place after the 112
    };
    QCOMPARE(places, expected);

    QVERIFY(WriteFile(worldPath, "not a world"));
    const CliResult forced = RunCli(Args({"export", "@rom", "2-3", "-f", "tmx", "-o", "@out", "--force"}, f));
    QVERIFY2(forced.code == 0, qPrintable(forced.err));
    QVERIFY(forced.out.contains("replaced " + worldPath.toUtf8() + " (--force): it was no world file"));
    QCOMPARE(WorldFiles(RomFixture::Read(worldPath)), (QStringList{"level-002.tmx", "level-003.tmx"}));
}

void TestWorkspace::projectCommandsImportAsTiledRunsThem_data()
{
    QTest::addColumn<QString>("romName"); // the ROM's path as given, from the fixture's folder
    QTest::addColumn<QString>("output");  // -o, from the fixture's folder
    QTest::addColumn<bool>("absolute");   // the ROM's path is given absolute

    QTest::newRow("beside the maps' folder") << "game.nes"
                                             << "maps" << false;
    QTest::newRow("a blank in the name, maps deeper") << "my game.nes"
                                                      << "work/maps" << false;
    QTest::newRow("quotes in the name") << "say \"hi\" it's.nes"
                                        << "maps" << false;
    QTest::newRow("the ROM in a folder beside") << "roms/game.nes"
                                                << "maps" << false;
    QTest::newRow("absolute") << "game.nes"
                              << "maps" << true;
    QTest::newRow("maps beside the ROM") << "game.nes"
                                         << "." << false;
}

// Each command's line is taken as Tiled takes it: the program and its arguments joined by a
// blank, %mapfile replaced by the map's path in double quotes, split as QProcess splits a command
// line (as Tiled starts it), and run in the working folder with %projectpath replaced. The import
// puts the painted cell into the ROM; the dry run writes nothing.
void TestWorkspace::projectCommandsImportAsTiledRunsThem()
{
    QFETCH(QString, romName);
    QFETCH(QString, output);
    QFETCH(bool, absolute);
    RomFixture f;
    QVERIFY(QDir().mkpath(QFileInfo(f.Path(romName)).path()));
    const QString romPath = f.WriteRom(romName, zunk::test::kTypicalRomSize, 9);
    const QString given = absolute ? romPath : romName;
    const QString home = QDir::currentPath();
    QVERIFY(QDir::setCurrent(f.Path(QString())));
    const auto back = qScopeGuard([&] { QDir::setCurrent(home); });

    const CliResult exported = RunCli({"export", given, "5", "-f", "tmx", "-o", output, "--project"});
    QVERIFY2(exported.code == 0, qPrintable(exported.err));
    const QString projectFile = QDir(f.Path(output)).filePath(QStringLiteral("levels.tiled-project"));
    const QJsonObject project = QJsonDocument::fromJson(RomFixture::Read(projectFile)).object();
    QCOMPARE(project.value(QStringLiteral("folders")).toArray(), QJsonArray{QStringLiteral(".")});
    const QJsonArray commands = project.value(QStringLiteral("commands")).toArray();
    QCOMPARE(commands.size(), 2);

    const QString map = QDir::cleanPath(QDir(f.Path(output)).absoluteFilePath(QStringLiteral("level-005.tmx")));
    QVERIFY(Paint(map));
    const QByteArray before = RomFixture::Read(romPath);
    const QStringList keys{"arguments",         "command",  "enabled",    "name",
                           "saveBeforeExecute", "shortcut", "showOutput", "workingDirectory"};
    for (int i : {1, 0}) { // the dry run first, then the import
        const QJsonObject command = commands.at(i).toObject();
        QCOMPARE(command.keys(), keys);
        QCOMPARE(command.value(QStringLiteral("enabled")).toBool(), true);
        QCOMPARE(command.value(QStringLiteral("saveBeforeExecute")).toBool(), true);
        QCOMPARE(command.value(QStringLiteral("shortcut")).toString(), i == 0 ? "F5" : "Shift+F5");
        QString line = command.value(QStringLiteral("command")).toString() + QLatin1Char(' ')
                       + command.value(QStringLiteral("arguments")).toString();
        line.replace(QLatin1String("%mapfile"), QLatin1Char('"') + map + QLatin1Char('"'));
        QStringList words = QProcess::splitCommand(line);
        QCOMPARE(words.takeFirst(), QStringLiteral("zunk-cli"));
        QStringList expected{"import", given, map};
        if (i == 1)
            expected << "--dry-run";
        QCOMPARE(words, expected);
        QString folder = command.value(QStringLiteral("workingDirectory")).toString();
        folder.replace(QLatin1String("%projectpath"), QFileInfo(projectFile).absolutePath());
        if (!absolute) // a relative path from where it was given
            QCOMPARE(QDir::cleanPath(QFileInfo(folder).absoluteFilePath()),
                     QDir::cleanPath(QFileInfo(f.Path(QString())).absoluteFilePath()));

        QVERIFY(QDir::setCurrent(folder));
        const CliResult run = RunCli(words);
        QVERIFY(QDir::setCurrent(f.Path(QString())));
        QVERIFY2(run.code == 0, qPrintable(run.err));
        QVERIFY2(run.out.contains(i == 0 ? "level 5: 1 cell changed" : "level 5: 1 cell would change"),
                 run.out.constData());
        QCOMPARE(RomFixture::Read(romPath) == before, i == 1);
    }
}

void TestWorkspace::projectRefusals_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");

    QTest::newRow("a ROM path Tiled would rewrite")
        << QStringList{"export", "@out-%mapfile.nes", "5", "-f", "tmx", "-o", "@out", "--project"}
        << "holds %mapfile, which Tiled replaces in a command";
    QTest::newRow("standard output") << QStringList{"export", "@rom", "5", "-f", "tmx", "-o", "-", "--project"}
                                     << "--project: the project file goes beside the maps; give a folder to -o";
    QTest::newRow("text") << QStringList{"export", "@rom", "5", "-o", "@out", "--project"}
                          << "--project: is for maps Tiled opens (tmx, tmj), not txt";
    QTest::newRow("a folder that cannot be made")
        << QStringList{"export", "@rom", "5", "-f", "tmx", "-o", "@out/file/maps", "--project"}
        << "@out/file/maps: is not a folder; nothing was written";
}

// Nothing is written when the project cannot be.
void TestWorkspace::projectRefusals()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    RomFixture f;
    f.WriteRom(QStringLiteral("game.nes"));
    f.WriteRom(QStringLiteral("out-%mapfile.nes"));
    QVERIFY(QDir().mkpath(f.Path(QStringLiteral("out"))));
    QVERIFY(WriteFile(f.Path(QStringLiteral("out/file")), "a file"));
    const CliResult result = RunCli(Args(args, f));
    QCOMPARE(result.code, 2);
    QVERIFY2(result.err.contains(Arg(message, f)), qPrintable(result.err));
    QCOMPARE(QDir(f.Path(QStringLiteral("out"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{"file"});
}

QTEST_GUILESS_MAIN(TestWorkspace)
#include "tst_workspace.moc"
