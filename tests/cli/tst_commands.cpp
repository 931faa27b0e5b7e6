// zunk-cli's commands run in-process on synthetic ROMs: exports read back into a ROM give it
// byte for byte, an edited text changes exactly its nibbles, every bad input is refused with one
// message and leaves the ROM as it was, and diff, info and render say what the files hold.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QRegularExpression>
#include <QTest>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "CliRun.h"
#include "FaultyRomFile.h"
#include "PixelsImage.h"
#include "RomFixture.h"
#include "cli/LevelList.h"
#include "formats/picture/LevelAtlas.h"
#include "formats/picture/LevelLabel.h"
#include "level/mdl_Const.h"

using zunk::test::CliResult;
using zunk::test::OffsetOf;
using zunk::test::RomFixture;
using zunk::test::RunCli;

using Files = QList<QPair<QString, QByteArray>>;
Q_DECLARE_METATYPE(Files)

namespace {

// 24 rows of 28 seeded-random hexadecimal digits, as a user might write a level.
QByteArray LevelText(std::uint32_t seed, int rows = zunk::kRows, int columns = zunk::kColumns)
{
    std::mt19937 rng(seed);
    QByteArray text;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c)
            text += "0123456789ABCDEF"[rng() % 16];
        text += '\n';
    }
    return text;
}

// CRC32 bit by bit, written apart from the program's own (zlib's).
std::uint32_t Crc32(const QByteArray& bytes)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (char ch : bytes) {
        crc ^= static_cast<std::uint8_t>(ch);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Names in a folder, sorted.
QStringList Listing(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

QString Arg(QString argument, const RomFixture& f)
{
    argument.replace(QLatin1String("@rom"), f.Path(QStringLiteral("game.nes")));
    argument.replace(QLatin1String("@dir"), f.Path(QStringLiteral("in")));
    argument.replace(QLatin1String("@out"), f.Path(QStringLiteral("out")));
    return argument;
}

QStringList Args(const QStringList& arguments, const RomFixture& f)
{
    QStringList result;
    for (const QString& a : arguments)
        result << Arg(a, f);
    return result;
}

// The code of cell i of a level in a ROM image.
// What a name is, a link not followed: its type, permission bits and inode, or nothing.
struct NameState {
    mode_t mode = 0;
    ino_t inode = 0;
    bool operator==(const NameState&) const = default;
};
NameState StateOf(const QString& path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return {st.st_mode, st.st_ino};
}

int CodeAt(const QByteArray& rom, int level, int cell)
{
    const auto byte = static_cast<std::uint8_t>(rom[OffsetOf(level) + cell / 2]);
    return cell % 2 == 0 ? byte >> 4 : byte & 0x0F;
}

void SetCodeAt(QByteArray& rom, int level, int cell, int code)
{
    auto& byte = reinterpret_cast<std::uint8_t&>(rom[OffsetOf(level) + cell / 2]);
    byte = cell % 2 == 0 ? static_cast<std::uint8_t>((byte & 0x0F) | (code << 4))
                         : static_cast<std::uint8_t>((byte & 0xF0) | (code & 0x0F));
}

// Edits as a table writes them: "0+1 40+5" is cell 0 one code up, cell 40 five (modulo 16).
QList<QPair<int, int>> Edits(const QString& text)
{
    QList<QPair<int, int>> edits;
    for (const QString& edit : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList parts = edit.split(QLatin1Char('+'));
        edits.append({parts[0].toInt(), parts[1].toInt()});
    }
    return edits;
}

// The ROM with `edits` made to level `level`'s cells, counted from the codes of `from`.
QByteArray Edited(QByteArray rom, const QByteArray& from, int level, const QString& edits)
{
    for (const auto& [cell, step] : Edits(edits))
        SetCodeAt(rom, level, cell, (CodeAt(from, level, cell) + step) % 16);
    return rom;
}

// "{0+2}" in a table's text: the hexadecimal digit of cell 0's code in `rom`, two up.
QString Codes(QString text, const QByteArray& rom, int level)
{
    static const QRegularExpression code(QStringLiteral("\\{(\\d+)\\+(\\d+)\\}"));
    for (auto match = code.match(text); match.hasMatch(); match = code.match(text)) {
        const int value = (CodeAt(rom, level, match.captured(1).toInt()) + match.captured(2).toInt()) % 16;
        text.replace(match.capturedStart(), match.capturedLength(), QString::number(value, 16).toUpper());
    }
    return text;
}

// Sets cells of an exported level file, as its editor would: a text's rows, a TMX map's CSV layer
// or a JSON map's data array (the gid of code c is c + 1). The base stays as it was.
QByteArray WithCells(const QByteArray& file, const QString& format, const QList<QPair<int, int>>& codes)
{
    if (format == QLatin1String("txt")) {
        QList<QByteArray> lines = file.split('\n');
        QList<int> rows;
        for (int i = 0; i < lines.size(); ++i)
            if (!lines[i].isEmpty() && !lines[i].startsWith('#'))
                rows << i;
        for (const auto& [cell, code] : codes)
            lines[rows[cell / zunk::kColumns]][cell % zunk::kColumns] = "0123456789ABCDEF"[code];
        return lines.join('\n');
    }
    if (format == QLatin1String("tmj")) {
        QJsonObject map = QJsonDocument::fromJson(file).object();
        QJsonArray layers = map[QStringLiteral("layers")].toArray();
        QJsonObject layer = layers[0].toObject();
        QJsonArray data = layer[QStringLiteral("data")].toArray();
        for (const auto& [cell, code] : codes)
            data[cell] = code + 1;
        layer[QStringLiteral("data")] = data;
        layers[0] = layer;
        map[QStringLiteral("layers")] = layers;
        return QJsonDocument(map).toJson();
    }
    const qsizetype start = file.indexOf("<data encoding=\"csv\">") + 21;
    const qsizetype end = file.indexOf("</data>", start);
    QList<QByteArray> gids = file.mid(start, end - start).split(',');
    for (const auto& [cell, code] : codes)
        gids[cell] = (gids[cell].startsWith('\n') ? "\n" : "") + QByteArray::number(code + 1);
    return file.left(start) + gids.join(',') + file.mid(end);
}

} // namespace

class TestCommands : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { CloseRomFile(); }

    void roundTripOfEveryLevel_data();
    void roundTripOfEveryLevel();
    void oneLevelToAFileAndToStandardOutput();
    void severalMapsComeWithAWorld_data();
    void severalMapsComeWithAWorld();
    void mergedCellByCell_data();
    void mergedCellByCell();
    void tenthImportOfOneMap_data();
    void tenthImportOfOneMap();
    void folderWithConflicts_data();
    void folderWithConflicts();
    void copyIntoAnotherLevel_data();
    void copyIntoAnotherLevel();
    void importWritesEachChangedLevelOnce();
    void importsIntoOneRomTakeTurns();
    void badInputLeavesTheRomAsItWas_data();
    void badInputLeavesTheRomAsItWas();
    void importThatCannotPutBackSaysWhatChanged_data();
    void importThatCannotPutBackSaysWhatChanged();
    void replacedFileKeepsOnlyItsOwnPermissionBits_data();
    void replacedFileKeepsOnlyItsOwnPermissionBits();
    void severalTextsToStandardOutput();
    void diffReportsEveryDifference_data();
    void diffReportsEveryDifference();
    void diffListsTheFirstRangesAndCountsTheRest_data();
    void diffListsTheFirstRangesAndCountsTheRest();
    void infoOfHeaders_data();
    void infoOfHeaders();
    void renderPlacesEveryLevel_data();
    void renderPlacesEveryLevel();
    void renderIsTheLevelPicturesInTheirGrid_data();
    void renderIsTheLevelPicturesInTheirGrid();
};

void TestCommands::roundTripOfEveryLevel_data()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("txt") << "txt";
    QTest::newRow("bin") << "bin";
}

// All 112 levels out to files and back into a ROM whose levels were all different: the ROM is the
// original again, byte for byte, and importing into the original changes nothing.
void TestCommands::roundTripOfEveryLevel()
{
    QFETCH(QString, format);
    RomFixture f;
    const QString rom = f.WriteRom(QStringLiteral("game.nes"), zunk::test::kTypicalRomSize, 3);
    const QByteArray original = RomFixture::Read(rom);

    const CliResult exported = RunCli(Args({"export", "@rom", "all", "-f", format, "-o", "@out"}, f));
    QCOMPARE(exported.err, QString());
    QCOMPARE(exported.code, 0);
    const QStringList names = Listing(f.Path(QStringLiteral("out")));
    QCOMPARE(names.size(), zunk::kLevelCount);
    QCOMPARE(names.first(), "level-001." + format);
    QCOMPARE(names.last(), "level-112." + format);

    // Another ROM: the same bytes outside the levels, other bytes in every level.
    QByteArray other = original;
    const QByteArray noise = RomFixture::MakeBytes(other.size(), 99);
    for (int level = 1; level <= zunk::kLevelCount; ++level)
        for (int i = 0; i < zunk::kPackedLevelSize; ++i)
            other[OffsetOf(level) + i] = static_cast<char>(~original[OffsetOf(level) + i] ^ (noise[i] & 0x11));
    const QString otherRom = f.Write(QStringLiteral("other.nes"), other);

    // A text keeps the level as exported, and every level of the other ROM differs from it while
    // no text changed it: the merge keeps the ROM's cells, and --as-level puts the texts' in. A
    // bin file has no room to keep it: its cells are the level.
    const bool based = format != QLatin1String("bin");
    if (based) {
        const CliResult merged = RunCli({"import", otherRom, f.Path(QStringLiteral("out"))});
        QCOMPARE(merged.err, QString());
        QCOMPARE(merged.code, 0);
        QVERIFY2(merged.out.startsWith("0 of 112 levels changed, 0 cells in all, "), merged.out.constData());
        QVERIFY2(merged.out.endsWith(" kept from the ROM; 112 levels with no change not listed (-v lists them)\n"),
                 merged.out.constData());
        QCOMPARE(RomFixture::Read(otherRom), other);
    }
    QStringList importArgs{"import", otherRom, f.Path(QStringLiteral("out"))};
    if (based)
        importArgs << "--as-level";
    const CliResult imported = RunCli(importArgs);
    QCOMPARE(imported.err, QString());
    QCOMPARE(imported.code, 0);
    QCOMPARE(RomFixture::Read(otherRom), original);
    const QList<QByteArray> lines = imported.out.split('\n');
    QCOMPARE(lines.size(), zunk::kLevelCount + 2); // a line per level, the summary, the final newline
    QVERIFY2(lines[0].startsWith("level 1: ")
                 && lines[0].endsWith(based ? " cells changed (--as-level: the level replaced by the file, no merge)"
                                            : " cells changed"),
             lines[0].constData());
    QCOMPARE(lines[zunk::kLevelCount].left(22), QByteArray("112 of 112 levels chan"));

    // Nothing changes: the levels go unlisted, unless -v asks.
    const CliResult again = RunCli(Args({"import", "@rom", "@out"}, f));
    QCOMPARE(again.code, 0);
    QCOMPARE(RomFixture::Read(rom), original);
    QCOMPARE(again.out,
             "0 of 112 levels changed, 0 cells in all; 112 levels with no change not listed (-v lists them)\n");
    const CliResult listed = RunCli(Args({"import", "@rom", "@out", "-v"}, f));
    QCOMPARE(listed.code, 0);
    QVERIFY(listed.out.startsWith("level 1: no cell changed\nlevel 2: no cell changed\n"));
    QVERIFY(listed.out.endsWith("\n0 of 112 levels changed, 0 cells in all\n"));
}

void TestCommands::severalMapsComeWithAWorld_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("levels");
    QTest::addColumn<QList<int>>("world"); // the levels the world file places; none: no world file

    QTest::newRow("tmx, two rows") << "tmx"
                                   << "1-10" << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    QTest::newRow("tmj") << "tmj"
                         << "9,2" << QList<int>{2, 9};
    QTest::newRow("one map") << "tmx"
                             << "5" << QList<int>{};
    QTest::newRow("pictures") << "png"
                              << "1-3" << QList<int>{};
    QTest::newRow("text") << "txt"
                          << "1-3" << QList<int>{};
}

// Several maps exported into a folder come with Tiled's world file: each level at its own place,
// 8 a row in level order, one cell apart. Importing the folder passes it over.
void TestCommands::severalMapsComeWithAWorld()
{
    QFETCH(QString, format);
    QFETCH(QString, levels);
    QFETCH(QList<int>, world);
    RomFixture f;
    const QString rom = f.WriteRom(QStringLiteral("game.nes"), zunk::test::kTypicalRomSize, 8);
    const QByteArray original = RomFixture::Read(rom);
    const CliResult exported = RunCli(Args({"export", "@rom", levels, "-f", format, "-o", "@out"}, f));
    QCOMPARE(exported.err, QString());
    QCOMPARE(exported.code, 0);
    const QString path = f.Path(QStringLiteral("out/levels.world"));
    QCOMPARE(QFileInfo::exists(path), !world.isEmpty());
    if (world.isEmpty())
        return;

    const QJsonObject document = QJsonDocument::fromJson(RomFixture::Read(path)).object();
    QCOMPARE(document.value(QStringLiteral("type")).toString(), QStringLiteral("world"));
    const QJsonArray maps = document.value(QStringLiteral("maps")).toArray();
    QCOMPARE(maps.size(), world.size());
    for (int i = 0; i < world.size(); ++i) {
        const QJsonObject map = maps.at(i).toObject();
        QCOMPARE(map.value(QStringLiteral("fileName")).toString(),
                 QStringLiteral("level-%1.").arg(world[i], 3, 10, QLatin1Char('0')) + format);
        QCOMPARE(map.value(QStringLiteral("x")).toInt(), (world[i] - 1) % 8 * (448 + 16));
        QCOMPARE(map.value(QStringLiteral("y")).toInt(), (world[i] - 1) / 8 * (384 + 16));
    }

    const CliResult imported = RunCli(Args({"import", "@rom", "@out"}, f));
    QCOMPARE(imported.err, QString());
    QCOMPARE(imported.code, 0);
    QCOMPARE(imported.out, QStringLiteral("0 of %1 levels changed, 0 cells in all; %1 levels with no change not listed "
                                          "(-v lists them)\n")
                               .arg(world.size())
                               .toUtf8());
    QCOMPARE(RomFixture::Read(rom), original);
}

void TestCommands::oneLevelToAFileAndToStandardOutput()
{
    RomFixture f;
    const QString rom = f.WriteRom(QStringLiteral("game.nes"), zunk::test::kFullRomSize, 5);
    const QByteArray bytes = RomFixture::Read(rom);
    QVERIFY(QDir().mkdir(f.Path(QStringLiteral("out"))));

    QCOMPARE(RunCli(Args({"export", "@rom", "112", "-f", "bin", "-o", "@out/mine.bin"}, f)).code, 0);
    QCOMPARE(Listing(f.Path(QStringLiteral("out"))), QStringList{"mine.bin"});
    QCOMPARE(RomFixture::Read(f.Path(QStringLiteral("out/mine.bin"))),
             bytes.mid(OffsetOf(112), zunk::kPackedLevelSize));

    // An existing folder as -o takes the level's usual name.
    QCOMPARE(RunCli(Args({"export", "@rom", "7", "-o", "@out"}, f)).code, 0);
    const QByteArray file = RomFixture::Read(f.Path(QStringLiteral("out/level-007.txt")));
    // A name ending in a slash is a folder, made when it is new.
    QCOMPARE(RunCli(Args({"export", "@rom", "7", "-o", "@out/fresh/"}, f)).err, QString());
    QCOMPARE(RomFixture::Read(f.Path(QStringLiteral("out/fresh/level-007.txt"))), file);
    const CliResult piped = RunCli(Args({"export", "@rom", "7", "-o", "-"}, f));
    QCOMPARE(piped.code, 0);
    QCOMPARE(piped.out, file);
    const QList<QByteArray> lines = file.split('\n');
    QCOMPARE(lines[0], QByteArray("# ZUNK level 7 of game.nes, CRC32 ")
                           + QByteArray::number(Crc32(bytes), 16).toUpper().rightJustified(8, '0'));
    // The legend names every code, then 24 rows of digits in upper case.
    for (const char* meaning : zunk::kTileMeanings)
        QVERIFY2(file.contains(meaning), meaning);
    QVERIFY(file.contains("# ") && file.contains(" A Stops bubbles"));
    int rows = 0;
    for (const QByteArray& line : lines) {
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        QCOMPARE(line.size(), zunk::kColumns);
        QCOMPARE(line.toUpper(), line);
        for (int c = 0; c < zunk::kColumns; ++c)
            QCOMPARE(QByteArray(1, line[c]).toInt(nullptr, 16), CodeAt(bytes, 7, rows * zunk::kColumns + c));
        ++rows;
    }
    QCOMPARE(rows, zunk::kRows);
}

void TestCommands::mergedCellByCell_data()
{
    QTest::addColumn<QString>("file"); // cells of the exported text edited, as "cell+step"
    QTest::addColumn<QString>("rom");  // cells of the ROM's level changed after the export
    QTest::addColumn<QString>("base"); // "strip": no base rows; "bare": no base nor level-crc32; cells: edited
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("out");    // all of it; {cell+step} is a code counted from the export
    QTest::addColumn<QString>("err");    // contained
    QTest::addColumn<QString>("result"); // the level's cells after, from the export's

    const QString conflict =
        QStringLiteral("in/level-005.txt:8:1: level 5, row 0, column 0: {0+0} -> {0+2} in the ROM, "
                       "{0+0} -> {0+1} in the file\n");
    const QString refused = QStringLiteral("zunk-cli: level 5 has 1 conflict (cells changed in both the ROM and the "
                                           "file, to different codes; --force takes the file's codes for them); "
                                           "nothing was written\n");
    QTest::newRow("only the file") << "0+1"
                                   << ""
                                   << "" << QStringList() << 0 << "level 5: 1 cell changed\n"
                                   << ""
                                   << "0+1";
    QTest::newRow("only the ROM") << ""
                                  << "0+1"
                                  << "" << QStringList() << 0 << "level 5: no cell changed, 1 kept from the ROM\n"
                                  << ""
                                  << "0+1";
    QTest::newRow("both, to the same code") << "0+1"
                                            << "0+1"
                                            << "" << QStringList() << 0 << "level 5: no cell changed\n"
                                            << ""
                                            << "0+1";
    QTest::newRow("both, to different codes") << "0+1"
                                              << "0+2"
                                              << "" << QStringList() << 2 << "" << conflict + refused << "0+2";
    QTest::newRow("both, to different codes, dry run")
        << "0+1"
        << "0+2"
        << "" << QStringList{"-n"} << 2
        << "level 5: no cell would change, 1 conflict\n0 of 1 levels would change, 0 cells in all (dry run: nothing "
           "was written)\n"
        << conflict << "0+2";
    QTest::newRow("both, to different codes, forced")
        << "0+1"
        << "0+2"
        << "" << QStringList{"--force"} << 0
        << "level 5: 1 cell changed, 1 conflict given the file's code by --force\n  level 5, row 0, column 0: {0+0} -> "
           "{0+2} in the ROM, {0+0} -> {0+1} in the file: the file's {0+1} written\n1 of 1 levels changed, 1 cell in "
           "all, 1 conflict given the file's code by --force\n"
        << ""
        << "0+1";
    QTest::newRow("all of them at once, forced")
        << "0+1 1+1 2+3 40+5"
        << "1+1 2+4 3+1 671+2"
        << "" << QStringList{"--force"} << 0
        << "level 5: 3 cells changed, 2 kept from the ROM, 1 conflict given the file's code by --force\n"
           "  level 5, row 0, column 2: {2+0} -> {2+4} in the ROM, {2+0} -> {2+3} in the file: the file's {2+3} "
           "written\n1 of 1 levels changed, 3 cells in all, 2 cells kept from the ROM, 1 conflict given the file's "
           "code by --force\n"
        << ""
        << "0+1 1+1 2+3 3+1 40+5 671+2";
    QTest::newRow("a base that lies") << "0+1"
                                      << ""
                                      << "7+1" << QStringList() << 2 << ""
                                      << "in/level-005.txt:33:1: the level-base does not match the level-crc32 beside "
                                         "it (its CRC32 is "
                                      << "";
    QTest::newRow("no base, the level changed since") << "1+1"
                                                      << "0+1"
                                                      << "strip" << QStringList() << 2 << ""
                                                      << "was made (from level CRC32 "
                                                      << "0+1";
    QTest::newRow("no base, forced: the file's level whole")
        << "1+1"
        << "0+1"
        << "strip" << QStringList{"--force"} << 0 << "level 5: 2 cells changed\n"
        << "--force: importing it changes 2 cells of the level as it is now"
        << "1+1";
    QTest::newRow("no base and no level-crc32: the file's level whole")
        << "1+1"
        << "0+1"
        << "bare" << QStringList() << 0 << "level 5: 2 cells changed\n"
        << ""
        << "1+1";
}

// One exported text and the ROM's level both edited after the export: the file's cells where
// only it changed, the ROM's where only the ROM did, a conflict where both did differently; a
// base that is not the exported level is refused, and a file without one meets the CRC32 guard.
void TestCommands::mergedCellByCell()
{
    QFETCH(QString, file);
    QFETCH(QString, rom);
    QFETCH(QString, base);
    QFETCH(QStringList, extra);
    QFETCH(int, code);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QFETCH(QString, result);

    RomFixture f;
    const QString romPath = f.WriteRom(QStringLiteral("game.nes"), zunk::test::kTypicalRomSize, 41);
    const QByteArray original = RomFixture::Read(romPath);
    QVERIFY(QDir().mkdir(f.Path(QStringLiteral("in"))));
    QCOMPARE(RunCli(Args({"export", "@rom", "5", "-o", "@dir/level-005.txt"}, f)).code, 0);
    QByteArray text = RomFixture::Read(f.Path(QStringLiteral("in/level-005.txt")));
    QList<QPair<int, int>> cells;
    for (const auto& [cell, step] : Edits(file))
        cells.append({cell, (CodeAt(original, 5, cell) + step) % 16});
    text = WithCells(text, QStringLiteral("txt"), cells);
    QList<QByteArray> lines = text.split('\n');
    if (base == QLatin1String("strip") || base == QLatin1String("bare")) {
        lines.removeIf([&](const QByteArray& line) {
            return line.startsWith("# level-base") || line.startsWith("# The level as exported")
                   || (base == QLatin1String("bare") && line.startsWith("# level-crc32"));
        });
    } else {
        const qsizetype first = lines.indexOf(QByteArray("# level-base ") + text.split('\n')[32].mid(13));
        QVERIFY(first == 32);
        for (const auto& [cell, step] : Edits(base)) {
            char& digit = lines[first + cell / zunk::kColumns][13 + cell % zunk::kColumns];
            digit = "0123456789ABCDEF"[(QByteArray(1, digit).toInt(nullptr, 16) + step) % 16];
        }
    }
    f.Write(QStringLiteral("in/level-005.txt"), lines.join('\n'));
    const QByteArray before = Edited(original, original, 5, rom);
    f.Write(QStringLiteral("game.nes"), before);

    QDir::setCurrent(f.Path(QString()));
    const CliResult run = RunCli(QStringList{"import", "game.nes", "5", "in/level-005.txt"} + extra);
    QCOMPARE(run.code, code);
    QVERIFY2(QString::fromUtf8(run.out).startsWith(Codes(out, original, 5)), run.out.constData());
    if (err.isEmpty())
        QCOMPARE(run.err, QString());
    else
        QVERIFY2(run.err.contains(Codes(err, original, 5)), qPrintable(run.err));
    QCOMPARE(RomFixture::Read(romPath),
             code == 0 && !extra.contains(QLatin1String("-n")) ? Edited(original, original, 5, result) : before);
}

void TestCommands::tenthImportOfOneMap_data()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("txt") << "txt";
    QTest::newRow("tmx") << "tmx";
    QTest::newRow("tmj") << "tmj";
}

// One map edited and imported ten times, with a teammate changing another cell of the ROM's
// level before each import: every import takes the map's new cell and keeps all the teammate's.
void TestCommands::tenthImportOfOneMap()
{
    QFETCH(QString, format);
    RomFixture f;
    const QString rom = f.WriteRom(QStringLiteral("game.nes"), zunk::test::kTypicalRomSize, 42);
    const QByteArray original = RomFixture::Read(rom);
    const QString map = f.Path(QStringLiteral("maps/level-030.") + format);
    QCOMPARE(RunCli(Args({"export", "@rom", "30", "-f", format, "-o", f.Path(QStringLiteral("maps/"))}, f)).code, 0);
    QByteArray expected = original;
    QList<QPair<int, int>> mine;
    for (int time = 1; time <= 10; ++time) {
        const int designer = time * 29;
        const int teammate = 400 + time * 13;
        mine.append({designer, (CodeAt(original, 30, designer) + 1) % 16});
        f.Write(QStringLiteral("maps/level-030.") + format, WithCells(RomFixture::Read(map), format, {mine.back()}));
        QByteArray now = RomFixture::Read(rom);
        SetCodeAt(now, 30, teammate, (CodeAt(original, 30, teammate) + 7) % 16);
        f.Write(QStringLiteral("game.nes"), now);
        SetCodeAt(expected, 30, teammate, (CodeAt(original, 30, teammate) + 7) % 16);
        SetCodeAt(expected, 30, designer, mine.back().second);

        const CliResult run = RunCli({"import", rom, "30", map});
        QCOMPARE(run.err, QString());
        QCOMPARE(run.code, 0);
        QCOMPARE(run.out.split('\n').first(),
                 QStringLiteral("level 30: 1 cell changed, %1 kept from the ROM").arg(time).toUtf8());
        QCOMPARE(RomFixture::Read(rom), expected);
    }
}

void TestCommands::folderWithConflicts_data()
{
    QTest::addColumn<int>("cells"); // cells of levels 3 and, past one, 4 both sides changed to different codes
    QTest::addColumn<QString>("refused");
    QTest::newRow("one conflict") << 1
                                  << "zunk-cli: level 3 has 1 conflict (cells changed in both the ROM and the file, "
                                     "to different codes; --force takes the file's codes for them); nothing was "
                                     "written\n";
    QTest::newRow("120 conflicts in two levels")
        << 60
        << "zunk-cli: and 20 more conflicts\nzunk-cli: levels 3-4 have 120 conflicts (cells changed in both the ROM "
           "and the file, to different codes; --force takes the file's codes for them); nothing was written\n";
}

// A folder is judged whole before anything is written: a conflict in one level holds back the
// others' edits too, until --force; the levels nothing changes go unlisted.
void TestCommands::folderWithConflicts()
{
    QFETCH(int, cells);
    QFETCH(QString, refused);
    RomFixture f;
    const QString rom = f.WriteRom(QStringLiteral("game.nes"), zunk::test::kTypicalRomSize, 43);
    const QByteArray original = RomFixture::Read(rom);
    QCOMPARE(RunCli(Args({"export", "@rom", "1-4", "-o", "@dir"}, f)).code, 0);
    const auto edit = [&](int level, const QList<QPair<int, int>>& codes) {
        const QString name = QStringLiteral("in/level-%1.txt").arg(level, 3, 10, QLatin1Char('0'));
        f.Write(name, WithCells(RomFixture::Read(f.Path(name)), QStringLiteral("txt"), codes));
    };
    edit(2, {{0, (CodeAt(original, 2, 0) + 1) % 16}});
    QList<QPair<int, int>> three;
    QList<QPair<int, int>> four;
    QByteArray before = original;
    for (int cell = 0; cell < cells; ++cell) {
        three.append({cell + 5, (CodeAt(original, 3, cell + 5) + 1) % 16});
        SetCodeAt(before, 3, cell + 5, (CodeAt(original, 3, cell + 5) + 2) % 16);
        if (cells > 1) {
            four.append({cell, (CodeAt(original, 4, cell) + 1) % 16});
            SetCodeAt(before, 4, cell, (CodeAt(original, 4, cell) + 2) % 16);
        }
    }
    edit(3, three);
    if (!four.isEmpty())
        edit(4, four);
    else
        SetCodeAt(before, 4, 9, (CodeAt(original, 4, 9) + 1) % 16); // a teammate's cell alone
    f.Write(QStringLiteral("game.nes"), before);

    for (const QStringList& extra : {QStringList(), QStringList{"-n"}}) {
        const CliResult run = RunCli(Args(QStringList{"import", "@rom", "@dir"} + extra, f));
        QCOMPARE(run.code, 2);
        QVERIFY2(
            run.err.startsWith(Codes(QStringLiteral("zunk-cli: %1:8:6: level 3, row 0, column 5: {5+0} -> {5+2} in "
                                                    "the ROM, {5+0} -> {5+1} in the file\n")
                                         .arg(f.Path(QStringLiteral("in/level-003.txt"))),
                                     original, 3)),
            qPrintable(run.err));
        QVERIFY2(run.err.endsWith(refused), qPrintable(run.err));
        QCOMPARE(run.err.count(QLatin1Char('\n')),
                 std::min(2 * cells - (cells == 1 ? 1 : 0), 100) + (cells > 50 ? 2 : 1));
        QCOMPARE(RomFixture::Read(rom), before);
        if (extra.isEmpty())
            QCOMPARE(run.out, QByteArray());
        else
            QVERIFY2(run.out.startsWith("level 2: 1 cell would change\nlevel 3: no cell would change, "),
                     run.out.constData());
    }
    const CliResult forced = RunCli(Args({"import", "@rom", "@dir", "--force"}, f));
    QCOMPARE(forced.err, QString());
    QCOMPARE(forced.code, 0);
    QByteArray expected = before;
    SetCodeAt(expected, 2, 0, (CodeAt(original, 2, 0) + 1) % 16);
    for (const auto& [cell, code] : three)
        SetCodeAt(expected, 3, cell, code);
    for (const auto& [cell, code] : four)
        SetCodeAt(expected, 4, cell, code);
    QCOMPARE(RomFixture::Read(rom), expected);
    if (cells == 1)
        QCOMPARE(
            QString::fromUtf8(forced.out),
            Codes(QStringLiteral("level 2: 1 cell changed\nlevel 3: 1 cell changed, 1 conflict given the file's "
                                 "code by --force\n  level 3, row 0, column 5: {5+0} -> {5+2} in the ROM, {5+0} -> "
                                 "{5+1} in the file: the file's {5+1} written\n"),
                  original, 3)
                + "2 of 4 levels changed, 2 cells in all, 1 cell kept from the ROM, 1 conflict given the file's "
                  "code by --force; 2 levels with no change not listed (-v lists them)\n");
    else
        QVERIFY2(forced.out.contains("\n  and 20 more conflicts given the file's codes\n3 of 4 levels changed, 121 "
                                     "cells in all, 120 conflicts given the file's codes by --force; 1 level with no "
                                     "change not listed (-v lists it)\n"),
                 forced.out.constData());
}

void TestCommands::copyIntoAnotherLevel_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("form");    // "alone": import ROM 14 FILE; "folder": renamed into one; "named": alone
    QTest::addColumn<QString>("message"); // a regular expression
    const QString alone = QStringLiteral("says it holds level 13, not level 14; import it as level 13, or "
                                         "--as-level imports it as level 14 all the same");
    QTest::newRow("txt") << "txt"
                         << "alone"
                         << "in/level-013\\.txt:1:14: " + alone;
    QTest::newRow("tmx") << "tmx"
                         << "alone"
                         << "in/level-013\\.tmx:\\d+:\\d+: " + alone;
    QTest::newRow("tmj") << "tmj"
                         << "alone"
                         << "in/level-013\\.tmj:\\d+:\\d+: " + alone;
    QTest::newRow("txt renamed, its level told by its name")
        << "txt"
        << "named"
        << "in/level-014\\.txt:1:14: is named for level 14 but says it holds level 13; rename it, or "
           "--as-level imports it as level 14 all the same";
    QTest::newRow("tmj renamed in a folder")
        << "tmj"
        << "folder"
        << "in/level-014\\.tmj:\\d+:\\d+: is named for level 14 but says it holds level 13; rename it, or "
           "--as-level imports it as level 14 all the same";
}

// A file that says it holds another level than it is imported into is refused, with both
// named, unless --as-level says the copy is meant: then the level is the file's, no merge.
void TestCommands::copyIntoAnotherLevel()
{
    QFETCH(QString, format);
    QFETCH(QString, form);
    QFETCH(QString, message);
    RomFixture f;
    const QString rom = f.WriteRom(QStringLiteral("game.nes"), zunk::test::kTypicalRomSize, 44);
    const QByteArray original = RomFixture::Read(rom);
    QCOMPARE(RunCli(Args({"export", "@rom", "13", "-f", format, "-o", "@dir/"}, f)).code, 0);
    const QString name = QStringLiteral("in/level-013.") + format;
    const QString renamed = QStringLiteral("in/level-014.") + format;
    if (form != QLatin1String("alone"))
        QVERIFY(QFile::rename(f.Path(name), f.Path(renamed)));
    QDir::setCurrent(f.Path(QString()));
    const QStringList args = form == QLatin1String("folder")  ? QStringList{"import", "game.nes", "in"}
                             : form == QLatin1String("named") ? QStringList{"import", "game.nes", renamed}
                                                              : QStringList{"import", "game.nes", "14", name};

    const CliResult refused = RunCli(args);
    QCOMPARE(refused.code, 2);
    QVERIFY2(QRegularExpression(QStringLiteral("^zunk-cli: ") + message
                                + QStringLiteral("\nzunk-cli: nothing was written\n$"))
                 .match(refused.err)
                 .hasMatch(),
             qPrintable(refused.err));
    QCOMPARE(RomFixture::Read(rom), original);

    const CliResult copied = RunCli(args + QStringList{"--as-level"});
    QCOMPARE(copied.err, QString());
    QCOMPARE(copied.code, 0);
    QByteArray expected = original;
    expected.replace(OffsetOf(14), zunk::kPackedLevelSize, original.mid(OffsetOf(13), zunk::kPackedLevelSize));
    QCOMPARE(RomFixture::Read(rom), expected);
    QVERIFY2(copied.out.startsWith("level 14: ")
                 && copied.out.contains(
                     " cells changed (--as-level: the level replaced by level 13 of the file, no merge)\n"),
             copied.out.constData());
}

// Through the store: one write of the level's bytes per level that changes, none for a level that
// stays as it is, and one flush for them all.
void TestCommands::importWritesEachChangedLevelOnce()
{
    RomFixture f;
    const QString rom = f.WriteRom(QStringLiteral("game.nes"), zunk::test::kTypicalRomSize, 14);
    const QByteArray original = RomFixture::Read(rom);
    QVERIFY(QDir().mkdir(f.Path(QStringLiteral("in"))));
    f.Write(QStringLiteral("in/level-016.txt"), LevelText(30));
    f.Write(QStringLiteral("in/level-017.bin"), original.mid(OffsetOf(17), zunk::kPackedLevelSize));
    f.Write(QStringLiteral("in/level-112.txt"), LevelText(31));

    zunk::test::RomFaults faults;
    {
        const zunk::test::ScopedFaultyOpener opener(faults);
        const CliResult result = RunCli(Args({"import", "@rom", "@dir"}, f));
        QCOMPARE(result.err, QString());
        QCOMPARE(result.code, 0);
    }
    QCOMPARE(faults.writes, 2);
    QCOMPARE(faults.flushes, 1);
    const QByteArray now = RomFixture::Read(rom);
    QCOMPARE(now.size(), original.size());
    // Only the bytes of levels 16 and 112 may differ.
    for (qsizetype i = 0; i < now.size(); ++i) {
        const bool inWritten = (i >= OffsetOf(16) && i < OffsetOf(16) + zunk::kPackedLevelSize)
                               || (i >= OffsetOf(112) && i < OffsetOf(112) + zunk::kPackedLevelSize);
        if (!inWritten && now[i] != original[i])
            QFAIL(qPrintable(QStringLiteral("byte %1 changed").arg(i)));
    }
    QVERIFY(now.mid(OffsetOf(16), zunk::kPackedLevelSize) != original.mid(OffsetOf(16), zunk::kPackedLevelSize));
}

// Two imports into one ROM at once (two designers pressing Tiled's key): the other, holding the
// ROM's lock, read level 5 and writes it back with one cell of its own changed. An import that did
// not wait for it would merge against the level before that write, which then undoes its cell.
void TestCommands::importsIntoOneRomTakeTurns()
{
    RomFixture f;
    const QString rom = f.WriteRom(QStringLiteral("game.nes"), zunk::test::kTypicalRomSize, 23);
    const QByteArray original = RomFixture::Read(rom);
    const QString file = f.Path(QStringLiteral("level-005.txt"));
    QCOMPARE(RunCli({"export", rom, "5", "-o", file}).code, 0);
    QString text = QString::fromUtf8(RomFixture::Read(file));
    const qsizetype row = text.indexOf(QRegularExpression(QStringLiteral("(?m)^[0-9A-F]{28}$")));
    QVERIFY(row >= 0);
    text[row] = text[row] == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0'); // cell 0
    f.Write(QStringLiteral("level-005.txt"), text.toUtf8());

    int ready[2];
    QVERIFY(::pipe(ready) == 0);
    const pid_t other = ::fork();
    QVERIFY(other >= 0);
    if (other == 0) {
        const int fd = ::open(QFile::encodeName(rom).constData(), O_RDWR);
        char level[zunk::kPackedLevelSize];
        if (fd < 0 || ::flock(fd, LOCK_EX) != 0 || ::pread(fd, level, sizeof level, OffsetOf(5)) != sizeof level)
            ::_exit(1);
        level[sizeof level - 1] = static_cast<char>(level[sizeof level - 1] ^ 0x11); // the last two cells
        if (::write(ready[1], "l", 1) != 1)
            ::_exit(1);
        ::usleep(300 * 1000); // time enough for an import that does not wait to be done
        const bool written = ::pwrite(fd, level, sizeof level, OffsetOf(5)) == sizeof level && ::fsync(fd) == 0;
        ::_exit(written ? 0 : 1);
    }
    ::close(ready[1]);
    char locked = 0;
    QCOMPARE(::read(ready[0], &locked, 1), ssize_t(1));
    ::close(ready[0]);
    const CliResult result = RunCli({"import", rom, "5", file});
    int status = 0;
    QCOMPARE(::waitpid(other, &status, 0), other);
    QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    QVERIFY2(result.code == 0, qPrintable(result.err));
    QVERIFY2(result.out.contains("level 5: 1 cell changed, 2 kept from the ROM"), result.out.constData());

    const QByteArray now = RomFixture::Read(rom).mid(OffsetOf(5), zunk::kPackedLevelSize);
    const QByteArray before = original.mid(OffsetOf(5), zunk::kPackedLevelSize);
    QVERIFY2(now.front() != before.front(), "the import's cell was undone");
    QCOMPARE(now.back(), static_cast<char>(before.back() ^ 0x11));
    QCOMPARE(now.mid(1, now.size() - 2), before.mid(1, before.size() - 2));
}

void TestCommands::badInputLeavesTheRomAsItWas_data()
{
    QTest::addColumn<Files>("files");     // put into the folder "in"
    QTest::addColumn<QString>("fault");   // of the ROM file: "read-only", "full disk at write N"
    QTest::addColumn<QString>("message"); // in standard error, after "zunk-cli: "

    const QByteArray good = LevelText(21);
    const Files two{{"level-001.txt", good}, {"level-002.txt", LevelText(6)}};
    QTest::newRow("read-only ROM") << two << QStringLiteral("read-only") << "level 1 was not written: ";
    // All or nothing: the levels written before a failing one get their bytes back.
    const Files three{{"level-001.txt", good}, {"level-002.txt", LevelText(7)}, {"level-003.txt", LevelText(8)}};
    QTest::newRow("full disk at the third level")
        << three << QStringLiteral("full disk at write 3")
        << "game.nes: level 3 was not written: No space left on device; levels 1-2 got back the bytes they had, so "
           "the ROM is as it was";
    QTest::newRow("full disk at the first level") << three << QStringLiteral("full disk at write 1")
                                                  << "game.nes: level 1 was not written: No space left on device";
}

// A ROM that cannot be written, or fails part-way, is left as it was, with one message.
void TestCommands::badInputLeavesTheRomAsItWas()
{
    QFETCH(Files, files);
    QFETCH(QString, fault);
    QFETCH(QString, message);

    RomFixture f;
    const QString rom = f.WriteRom(QStringLiteral("game.nes"), zunk::test::kTypicalRomSize, 17);
    const QByteArray original = RomFixture::Read(rom);
    QVERIFY(QDir().mkdir(f.Path(QStringLiteral("in"))));
    for (const auto& [name, bytes] : files)
        f.Write("in/" + name, bytes);

    zunk::test::RomFaults faults;
    faults.readOnly = fault == QLatin1String("read-only");
    if (fault.startsWith(QLatin1String("full disk at write ")))
        faults.failWriteNumber = fault.section(QLatin1Char(' '), -1).toInt();
    CliResult result;
    {
        const zunk::test::ScopedFaultyOpener opener(faults);
        result = RunCli(Args({"import", "@rom", "@dir"}, f));
    }

    QCOMPARE(result.code, 2);
    QVERIFY2(result.err.startsWith(QLatin1String("zunk-cli: ")), qPrintable(result.err));
    QVERIFY2(result.err.contains(message), qPrintable(result.err));
    QCOMPARE(result.err.count(QLatin1Char('\n')) <= 2, true); // the message, and at most "nothing was written"
    QCOMPARE(RomFixture::Read(rom), original);
    for (const auto& [name, bytes] : files)
        QCOMPARE(RomFixture::Read(f.Path("in/" + name)), bytes);
    if (faults.readOnly)
        QCOMPARE(faults.writes, 0);
}

void TestCommands::importThatCannotPutBackSaysWhatChanged_data()
{
    QTest::addColumn<int>("failWrite");      // this write and every later one fail (0: none)
    QTest::addColumn<int>("cutAtWrite");     // another program cuts the file before this write (0: none)
    QTest::addColumn<QList<int>>("changed"); // the levels that differ afterwards
    QTest::addColumn<qsizetype>("length");   // of the file afterwards; -1: as before
    QTest::addColumn<QString>("message");

    QTest::newRow("the disk fails for good at the third level")
        << 3 << 0 << QList<int>{1, 2} << qsizetype(-1)
        << "game.nes: level 3 was not written: No space left on device; levels 1-2 could not be put back as they were "
           "(level 1 was not written: Input/output error) and may stay changed";
    // The write must not make the file grow back to the level's end: the file ends before level 2.
    QTest::newRow("the file is cut short while level 2 is written")
        << 0 << 2 << QList<int>{} << qsizetype(OffsetOf(2))
        << "game.nes: level 2 was not written: Another program changed the length of the ROM file while it was "
           "written (from 196624 to "
               + QString::number(OffsetOf(2) + zunk::kPackedLevelSize) + " bytes); it was cut back to "
               + QString::number(OffsetOf(2))
               + " bytes, so that nothing of this write lies past its end; level 1 got back the bytes it had, so the "
                 "ROM is "
                 "as it was";
}

// An import that fails part-way and then cannot put every level back as it was names the levels
// that may stay changed, and a file cut short meanwhile never ends past where it was cut.
void TestCommands::importThatCannotPutBackSaysWhatChanged()
{
    QFETCH(int, failWrite);
    QFETCH(int, cutAtWrite);
    QFETCH(QList<int>, changed);
    QFETCH(qsizetype, length);
    QFETCH(QString, message);

    RomFixture f;
    const QString rom = f.WriteRom(QStringLiteral("game.nes"), zunk::test::kTypicalRomSize, 17);
    const QByteArray original = RomFixture::Read(rom);
    QVERIFY(QDir().mkdir(f.Path(QStringLiteral("in"))));
    for (int level = 1; level <= 4; ++level)
        f.Write(QStringLiteral("in/level-00%1.txt").arg(level), LevelText(40 + level));

    zunk::test::RomFaults faults;
    faults.failWriteNumber = failWrite;
    faults.failLaterWrites = failWrite > 0;
    faults.cutFileAtWrite = cutAtWrite;
    faults.cutFileTo = std::uint64_t(OffsetOf(2) + 100);
    CliResult result;
    {
        const zunk::test::ScopedFaultyOpener opener(faults);
        result = RunCli(Args({"import", "@rom", "@dir"}, f));
    }
    QCOMPARE(result.code, 2);
    QVERIFY(result.out.isEmpty());
    QVERIFY2(result.err.contains(message), qPrintable(result.err));
    const QByteArray now = RomFixture::Read(rom);
    QCOMPARE(now.size(), length < 0 ? original.size() : length);
    for (int level = 1; level <= 4; ++level) {
        if (OffsetOf(level) >= now.size())
            continue;
        const bool same =
            now.mid(OffsetOf(level), zunk::kPackedLevelSize) == original.mid(OffsetOf(level), zunk::kPackedLevelSize);
        QVERIFY2(same != changed.contains(level), qPrintable(QStringLiteral("level %1").arg(level)));
    }
    QCOMPARE(now.left(OffsetOf(1)), original.left(OffsetOf(1)));
}

void TestCommands::replacedFileKeepsOnlyItsOwnPermissionBits_data()
{
    QTest::addColumn<QStringList>("args"); // each writes @out/t.bin
    QTest::addColumn<int>("before");       // the mode of the file replaced; -1: a new file
    QTest::addColumn<int>("umask");
    QTest::addColumn<int>("after");

    const QStringList bin{"export", "@rom", "5", "-f", "bin", "-o", "@out/t.bin", "--force"};
    QTest::newRow("setuid and setgid dropped") << bin << 06755 << 022 << 0755;
    QTest::newRow("sticky dropped") << bin << 01644 << 022 << 0644;
    QTest::newRow("private file stays private") << bin << 0600 << 0 << 0600;
    QTest::newRow("own bits whatever the umask") << bin << 0644 << 027 << 0644;
    QTest::newRow("a new file under umask 027") << bin << -1 << 027 << 0640;
    QTest::newRow("a new file under umask 0") << bin << -1 << 0 << 0666;
    QTest::newRow("render, setuid dropped")
        << QStringList{"render", "@rom", "1", "-o", "@out/t.bin", "--force"} << 04711 << 022 << 0711;
    QTest::newRow("patch create, setgid dropped")
        << QStringList{"patch", "create", "@rom", "@rom", "-o", "@out/t.bin", "--format", "ips", "--force"} << 02664
        << 022 << 0664;
}

// --force replaces a regular file with one of its own permission bits, never a setuid, setgid or
// sticky bit; a new file gets 0666 less the umask.
void TestCommands::replacedFileKeepsOnlyItsOwnPermissionBits()
{
    QFETCH(QStringList, args);
    QFETCH(int, before);
    QFETCH(int, umask);
    QFETCH(int, after);

    RomFixture f;
    f.WriteRom(QStringLiteral("game.nes"), zunk::test::kTypicalRomSize, 2);
    QVERIFY(QDir().mkdir(f.Path(QStringLiteral("out"))));
    const QString target = f.Path(QStringLiteral("out/t.bin"));
    if (before >= 0) {
        f.Write(QStringLiteral("out/t.bin"), "old");
        QVERIFY(::chmod(QFile::encodeName(target).constData(), mode_t(before)) == 0);
    }
    const mode_t previous = ::umask(mode_t(umask));
    const CliResult result = RunCli(Args(args, f));
    ::umask(previous);
    QCOMPARE(result.err, QString());
    QCOMPARE(result.code, 0);
    QVERIFY(RomFixture::Read(target) != "old");
    QCOMPARE(StateOf(target).mode, mode_t(S_IFREG | after));
    QCOMPARE(Listing(f.Path(QStringLiteral("out"))), QStringList{"t.bin"});
}

// The form git's textconv reads: the ROM and the legend once, then every level under a comment
// with its number, where its bytes are and a ruler, each row after its level and row number, so
// a changed cell is a changed row that names its level, and nothing else.
void TestCommands::severalTextsToStandardOutput()
{
    RomFixture f;
    const QString rom = f.WriteRom(QStringLiteral("game.nes"), zunk::test::kTypicalRomSize, 6);
    const CliResult all = RunCli({"export", rom, "8,3,7", "-o", "-"});
    QCOMPARE(all.err, QString());
    QCOMPARE(all.code, 0);
    const QList<QByteArray> lines = all.out.split('\n');
    QCOMPARE(lines.first(),
             "# ZUNK levels of game.nes, CRC32 "
                 + QByteArray::number(Crc32(RomFixture::Read(rom)), 16).toUpper().rightJustified(8, '0'));
    QCOMPARE(all.out.count("# Codes:"), 1);

    QByteArray expected;
    for (int level : {3, 7, 8}) {
        const CliResult one = RunCli({"export", rom, QString::number(level), "-o", "-"});
        QCOMPARE(one.code, 0);
        const int start = zunk::test::OffsetOf(level);
        expected += "# ZUNK level " + QByteArray::number(level) + "\n# bytes 0x"
                    + QByteArray::number(start, 16).toUpper().rightJustified(8, '0') + "-0x"
                    + QByteArray::number(start + zunk::kPackedLevelSize - 1, 16).toUpper().rightJustified(8, '0')
                    + " of the ROM\n#        0000000000111111111122222222\n#        0123456789012345678901234567\n";
        int row = 0;
        for (const QByteArray& line : one.out.split('\n'))
            if (!line.isEmpty() && !line.startsWith('#'))
                expected += QString::asprintf("L%03d R%02d ", level, row++).toLatin1() + line + '\n';
    }
    QVERIFY(all.out.endsWith(expected));
    QCOMPARE(all.out.indexOf("# ZUNK level 3\n"), all.out.size() - expected.size());
}

void TestCommands::diffReportsEveryDifference_data()
{
    // B is A with bytes set at offsets (an offset past A's end makes B longer).
    QTest::addColumn<QList<qsizetype>>("offsets");
    QTest::addColumn<QByteArray>("values");
    QTest::addColumn<qsizetype>("trim"); // bytes cut off the end of B
    QTest::addColumn<QString>("levels");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("report");

    const qsizetype level5 = OffsetOf(5);
    // Row 3 column 7 is cell 91: the lower nibble of byte 45. Every cell of A holds 1.
    QTest::newRow("equal") << QList<qsizetype>{} << QByteArray() << qsizetype(0) << "" << 0 << "";
    QTest::newRow("one cell") << QList<qsizetype>{level5 + 45} << QByteArray("\x19") << qsizetype(0) << "" << 1
                              << "level 5 row 3 column 7: 1 -> 9\nlevel 5: 1 cell differs\n";
    QTest::newRow("both cells of a byte, and the last cell of level 112")
        << QList<qsizetype>{level5, OffsetOf(112) + 335} << QByteArray("\xAB\x1F") << qsizetype(0) << "" << 1
        << "level 5 row 0 column 0: 1 -> A\nlevel 5 row 0 column 1: 1 -> B\nlevel 112 row 23 column 27: 1 -> F\n"
           "level 5: 2 cells differ\nlevel 112: 1 cell differs\n";
    QTest::newRow("only the levels asked for")
        << QList<qsizetype>{level5, OffsetOf(6)} << QByteArray("\x21\x21") << qsizetype(0) << "6-7" << 1
        << "level 6 row 0 column 0: 1 -> 2\nlevel 6: 1 cell differs\n";
    QTest::newRow("a level not asked for is no difference")
        << QList<qsizetype>{level5} << QByteArray("\x21") << qsizetype(0) << "6" << 0 << "";
    QTest::newRow("bytes outside the levels")
        << QList<qsizetype>{4, 5, 6000, 6001, 6002, OffsetOf(16) + 336} << QByteArray("\x01\x01\x01\x01\x01\x01")
        << qsizetype(0) << "" << 1
        << "outside the levels: 6 bytes differ in 3 ranges\n  0x00000004-0x00000005 (2 bytes)\n"
           "  0x00001510 (1 byte)\n  0x00001770-0x00001772 (3 bytes)\n";
    QTest::newRow("edges of the level groups")
        << QList<qsizetype>{15, 16, OffsetOf(17) - 1, OffsetOf(17), OffsetOf(112) + 336}
        << QByteArray("\x00\x01\x00\x01\x00", 5) << qsizetype(0) << "" << 1
        << "level 1 row 0 column 0: 1 -> 0\nlevel 17 row 0 column 0: 1 -> 0\nlevel 1: 1 cell differs\nlevel 17: 1 cell "
           "differs\n"
           "outside the levels: 3 bytes differ in 3 ranges\n  0x0000000F (1 byte)\n  0x0000200F (1 byte)\n  0x0000D510 "
           "(1 byte)\n";
    QTest::newRow("B is shorter")
        << QList<qsizetype>{} << QByteArray() << qsizetype(2) << "" << 1
        << "sizes differ: @a has 196624 bytes, @b has 196622\n"
           "outside the levels: 2 bytes differ in 1 range\n  0x0003000E-0x0003000F (2 bytes)\n";
}

void TestCommands::diffReportsEveryDifference()
{
    QFETCH(QList<qsizetype>, offsets);
    QFETCH(QByteArray, values);
    QFETCH(qsizetype, trim);
    QFETCH(QString, levels);
    QFETCH(int, code);
    QFETCH(QString, report);

    RomFixture f;
    // Every level cell 1, so the report's codes are known.
    QByteArray a = RomFixture::MakeBytes(zunk::test::kTypicalRomSize, 9);
    for (int level = 1; level <= zunk::kLevelCount; ++level)
        a.replace(OffsetOf(level), zunk::kPackedLevelSize, QByteArray(zunk::kPackedLevelSize, '\x11'));
    QByteArray b = a;
    QCOMPARE(values.size(), offsets.size());
    for (int k = 0; k < offsets.size(); ++k)
        b[offsets[k]] = values[k];
    b.chop(trim);
    const QString pathA = f.Write(QStringLiteral("a.nes"), a);
    const QString pathB = f.Write(QStringLiteral("b.nes"), b);

    QStringList args{"diff", pathA, pathB};
    if (!levels.isEmpty())
        args << levels;
    const CliResult result = RunCli(args);
    QCOMPARE(result.err, QString());
    QCOMPARE(result.code, code);
    report.replace(QLatin1String("@a"), pathA).replace(QLatin1String("@b"), pathB);
    QCOMPARE(QString::fromUtf8(result.out), report);
    QCOMPARE(RomFixture::Read(pathA), a);
    QCOMPARE(RomFixture::Read(pathB), b);

    // Trouble is exit 2, whatever the files hold.
    QCOMPARE(RunCli({"diff", pathA, f.Path(QStringLiteral("missing.nes"))}).code, 2);
    QCOMPARE(RunCli({"diff", pathA, pathB, "0"}).code, 2);
}

void TestCommands::diffListsTheFirstRangesAndCountsTheRest_data()
{
    // B is A with `count` runs of `length` bytes changed, one every `stride` bytes from `from`,
    // and `grow` bytes added at its end. The files are read in blocks of 256 KiB.
    QTest::addColumn<qsizetype>("size");
    QTest::addColumn<qsizetype>("from");
    QTest::addColumn<qsizetype>("length");
    QTest::addColumn<int>("count");
    QTest::addColumn<qsizetype>("stride");
    QTest::addColumn<qsizetype>("grow");
    QTest::addColumn<QString>("first"); // the first line about the bytes outside the levels
    QTest::addColumn<QString>("last");  // the report's last line
    QTest::addColumn<int>("lines");     // lines about the bytes outside the levels

    const qsizetype typical = zunk::test::kTypicalRomSize;
    QTest::newRow("1000 ranges, every one listed")
        << typical << qsizetype(60000) << qsizetype(1) << 1000 << qsizetype(2) << qsizetype(0)
        << "outside the levels: 1000 bytes differ in 1000 ranges"
        << "  0x0000F22E (1 byte)" << 1001;
    QTest::newRow("one range more is counted, not listed")
        << typical << qsizetype(60000) << qsizetype(1) << 1001 << qsizetype(2) << qsizetype(0)
        << "outside the levels: 1001 bytes differ in 1001 ranges"
        << "  and 1 more range (1 byte)" << 1002;
    QTest::newRow("thousands of ranges") << typical << qsizetype(60000) << qsizetype(2) << 3000 << qsizetype(5)
                                         << qsizetype(0) << "outside the levels: 6000 bytes differ in 3000 ranges"
                                         << "  and 2000 more ranges (4000 bytes)" << 1002;
    QTest::newRow("a run across two blocks is one range")
        << qsizetype(600000) << qsizetype(262140) << qsizetype(10) << 1 << qsizetype(0) << qsizetype(0)
        << "outside the levels: 10 bytes differ in 1 range"
        << "  0x0003FFFC-0x00040005 (10 bytes)" << 2;
    QTest::newRow("runs at the ends of the last block")
        << qsizetype(524304) << qsizetype(524288) << qsizetype(16) << 1 << qsizetype(0) << qsizetype(0)
        << "outside the levels: 16 bytes differ in 1 range"
        << "  0x00080000-0x0008000F (16 bytes)" << 2;
    QTest::newRow("B longer by more than a block, joined to a run at A's end")
        << qsizetype(300000) << qsizetype(299999) << qsizetype(1) << 1 << qsizetype(0) << qsizetype(300000)
        << "outside the levels: 300001 bytes differ in 1 range"
        << "  0x000493DF-0x000927BF (300001 bytes)" << 2;
}

void TestCommands::diffListsTheFirstRangesAndCountsTheRest()
{
    QFETCH(qsizetype, size);
    QFETCH(qsizetype, from);
    QFETCH(qsizetype, length);
    QFETCH(int, count);
    QFETCH(qsizetype, stride);
    QFETCH(qsizetype, grow);
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(int, lines);

    RomFixture f;
    const QByteArray a = RomFixture::MakeBytes(size, 4);
    QByteArray b = a;
    for (int run = 0; run < count; ++run)
        for (qsizetype i = from + run * stride; i < from + run * stride + length; ++i)
            b[i] = static_cast<char>(b[i] ^ 0x5A);
    b += QByteArray(grow, '\x33');
    const CliResult result = RunCli({"diff", f.Write(QStringLiteral("a.nes"), a), f.Write(QStringLiteral("b.nes"), b)});
    QCOMPARE(result.err, QString());
    QCOMPARE(result.code, 1);
    const QStringList report = QString::fromUtf8(result.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const qsizetype at = report.indexOf(first);
    QVERIFY2(at >= 0, qPrintable(report.join(QLatin1Char('\n')).left(2000)));
    QCOMPARE(report.size() - at, qsizetype(lines));
    QCOMPARE(report.last(), last);
}

void TestCommands::infoOfHeaders_data()
{
    QTest::addColumn<QByteArray>("header"); // the first bytes of the file
    QTest::addColumn<qsizetype>("size");
    QTest::addColumn<QStringList>("lines"); // lines of the text report
    QTest::addColumn<qsizetype>("dataOffset");
    QTest::addColumn<QString>("json"); // one key and value of the JSON report, "key=value"

    const qsizetype full = zunk::test::kTypicalRomSize;
    QTest::newRow("iNES") << QByteArray("NES\x1A\x08\x08\x31\x40\0\0\0\0\0\0\0\0", 16) << full
                          << QStringList{"header:                iNES",
                                         "PRG ROM:               8 x 16 KiB = 131072 bytes",
                                         "CHR ROM:               8 x 8 KiB = 65536 bytes",
                                         "mapper:                67",
                                         "mirroring:             vertical",
                                         "battery:               no",
                                         "trainer:               no",
                                         "levels in the file:    112 of 112"}
                          << qsizetype(16) << "mapper=67";
    QTest::newRow("cut short of its header's size")
        << QByteArray("NES\x1A\x08\x08\x31\x40\0\0\0\0\0\0\0\0", 16) << full - 100
        << QStringList{QStringLiteral("size by header:        %1 bytes (header, trainer, PRG and CHR ROM), more than "
                                      "the file's %2 bytes")
                           .arg(full)
                           .arg(full - 100)}
        << qsizetype(16) << QStringLiteral("fileSize=%1").arg(full);
    QTest::newRow("old dumper's name in the tail")
        << QByteArray("NES\x1A\x02\x00\x12\x40\0DiskDude!", 16) << full
        << QStringList{"mapper:                1", "CHR ROM:               none (CHR RAM)",
                       "battery:               yes"}
        << qsizetype(16) << "mapper=1";
    QTest::newRow("trainer") << QByteArray("NES\x1A\x08\x00\x04\0\0\0\0\0\0\0\0\0", 16) << full
                             << QStringList{"trainer:               yes, 512 bytes"} << qsizetype(16 + 512)
                             << "trainer=true";
    QTest::newRow("NES 2.0") << QByteArray("NES\x1A\x08\x10\x08\x08\x32\x10\0\0\0\0\0\0", 16) << full
                             << QStringList{"header:                NES 2.0", "mapper:                512, submapper 3",
                                            "PRG ROM:               8 x 16 KiB = 131072 bytes",
                                            "CHR ROM:               272 x 8 KiB = 2228224 bytes",
                                            "mirroring:             four-screen"}
                             << qsizetype(16) << "format=NES 2.0";
    QTest::newRow("no header") << QByteArray(
        "XYZ") << full << QStringList{"header:                none (the file does not start with an iNES signature)"}
                               << qsizetype(0) << "firstLevelOutside=null";
    QTest::newRow("short file") << QByteArray("NES\x1A\x01\x01\0\0\0\0\0\0\0\0\0\0", 16)
                                << qsizetype(OffsetOf(40) + 335)
                                << QStringList{"levels in the file:    39 of 112",
                                               QStringLiteral(
                                                   "first level outside:   40 (needs the file to reach byte %1)")
                                                   .arg(OffsetOf(40) + 335)}
                                << qsizetype(16) << "firstLevelOutside=40";
}

void TestCommands::infoOfHeaders()
{
    QFETCH(QByteArray, header);
    QFETCH(qsizetype, size);
    QFETCH(QStringList, lines);
    QFETCH(qsizetype, dataOffset);
    QFETCH(QString, json);

    RomFixture f;
    QByteArray bytes = RomFixture::MakeBytes(size, 13);
    bytes.replace(0, header.size(), header);
    const QString rom = f.Write(QStringLiteral("game.nes"), bytes);

    const CliResult text = RunCli({"info", rom});
    QCOMPARE(text.err, QString());
    QCOMPARE(text.code, 0);
    const QStringList report = QString::fromUtf8(text.out).split(QLatin1Char('\n'));
    for (const QString& line : lines)
        QVERIFY2(report.contains(line),
                 qPrintable(line + QStringLiteral("\nnot in\n") + report.join(QLatin1Char('\n'))));
    const auto hex = [](std::uint32_t crc) { return QStringLiteral("%1").arg(crc, 8, 16, QLatin1Char('0')).toUpper(); };
    QVERIFY(report.contains("CRC32:                 " + hex(Crc32(bytes))));
    QVERIFY(report.filter(QStringLiteral("CRC32 without header:  ") + hex(Crc32(bytes.mid(dataOffset)))).size() == 1);
    QVERIFY(report.contains(QStringLiteral("size:                  %1 bytes").arg(size)));

    const CliResult asJson = RunCli({"info", rom, "--json"});
    QCOMPARE(asJson.code, 0);
    const QJsonObject object = QJsonDocument::fromJson(asJson.out).object();
    QCOMPARE(object.value(QStringLiteral("crc32")).toString(), hex(Crc32(bytes)));
    QCOMPARE(object.value(QStringLiteral("crc32WithoutHeader")).toString(), hex(Crc32(bytes.mid(dataOffset))));
    QCOMPARE(object.value(QStringLiteral("size")).toInteger(), size);
    const QString key = json.section(QLatin1Char('='), 0, 0);
    const QString value = json.section(QLatin1Char('='), 1);
    const QJsonValue found =
        object.contains(key) ? object.value(key) : object.value(QStringLiteral("header")).toObject().value(key);
    QCOMPARE(found.isNull()     ? QStringLiteral("null")
             : found.isBool()   ? QString::fromLatin1(found.toBool() ? "true" : "false")
             : found.isDouble() ? QString::number(found.toInteger())
                                : found.toString(),
             value);
}

void TestCommands::renderPlacesEveryLevel_data()
{
    QTest::addColumn<QString>("levels");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("scale");
    QTest::addColumn<QString>("look"); // the look's option, or none
    QTest::addColumn<QSize>("size");

    const int slotW = 448 + zunk::LevelAtlas::kGap;
    const int slotH = zunk::LevelAtlas::kLabelHeight + 384 + zunk::LevelAtlas::kGap;
    const int gap = zunk::LevelAtlas::kGap;
    QTest::newRow("three in rows of two") << "1-3" << 2 << 1 << "" << QSize(gap + 2 * slotW, gap + 2 * slotH);
    QTest::newRow("columns beyond the count") << "9,4" << 8 << 1 << "--symbols" << QSize(gap + 2 * slotW, gap + slotH);
    QTest::newRow("scale 3") << "100,17" << 1 << 3 << "--look=codes" << QSize(3 * (gap + slotW), 3 * (gap + 2 * slotH));
    QTest::newRow("all, 8 a row") << "all" << 8 << 1 << "" << QSize(gap + 8 * slotW, gap + 14 * slotH);
}

// Each level in the overview is the exported picture of that level, enlarged with hard edges.
void TestCommands::renderPlacesEveryLevel()
{
    QFETCH(QString, levels);
    QFETCH(int, columns);
    QFETCH(int, scale);
    QFETCH(QString, look);
    QFETCH(QSize, size);

    RomFixture f;
    const QString rom = f.WriteRom(QStringLiteral("game.nes"), zunk::test::kTypicalRomSize, 15);
    QStringList args{"render",
                     rom,
                     levels,
                     "--columns",
                     QString::number(columns),
                     "--scale",
                     QString::number(scale),
                     "-o",
                     f.Path(QStringLiteral("atlas.png"))};
    if (!look.isEmpty())
        args << look;
    const CliResult result = RunCli(args);
    QCOMPARE(result.err, QString());
    QCOMPARE(result.code, 0);
    const QImage atlas = QImage(f.Path(QStringLiteral("atlas.png"))).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(atlas.size(), size);

    std::vector<int> numbers;
    std::string error;
    QVERIFY(zunk::cli::ParseLevelList(levels.toStdString(), numbers, error));
    const zunk::LevelAtlas layout(static_cast<int>(numbers.size()), columns, scale);
    QImage previousLabel;
    for (std::size_t i = 0; i < numbers.size(); i += std::max<std::size_t>(1, numbers.size() / 5)) {
        QStringList one{"export", rom, QString::number(numbers[i]), "-f", "png", "-o", "-"};
        if (!look.isEmpty())
            one << look;
        const CliResult picture = RunCli(one);
        QCOMPARE(picture.code, 0);
        const QImage level = QImage::fromData(picture.out).convertToFormat(QImage::Format_RGB32);
        const QRect rect = layout.LevelRect(static_cast<int>(i));
        QCOMPARE(atlas.copy(rect), level.scaled(level.size() * scale, Qt::IgnoreAspectRatio, Qt::FastTransformation));
        // The strip above holds the number: not plain background, and not the same as another level's.
        const QImage label = atlas.copy(rect.left(), rect.top() - zunk::LevelAtlas::kLabelHeight * scale, 40 * scale,
                                        zunk::LevelAtlas::kLabelHeight * scale);
        QCOMPARE(label.pixel(0, 0), zunk::LevelAtlas::kBackground);
        QVERIFY(label != previousLabel);
        bool marked = false;
        for (int y = 0; y < label.height() && !marked; ++y)
            for (int x = 0; x < label.width() && !marked; ++x)
                marked = label.pixel(x, y) == zunk::LevelAtlas::kLabelColour;
        QVERIFY(marked);
        previousLabel = label;
    }
}

void TestCommands::renderIsTheLevelPicturesInTheirGrid_data()
{
    QTest::addColumn<QString>("levels");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("scale");
    QTest::addColumn<QString>("look"); // the look's option, or none

    QTest::newRow("three in rows of two, scale 2") << "1-3" << 2 << 2 << "";
    QTest::newRow("five a row, the last row short") << "3-14" << 5 << 1 << "--symbols";
    QTest::newRow("one column, scale 3, in the order given") << "100,17,64" << 1 << 3 << "--look=symbols";
    QTest::newRow("codes, scale 2") << "7,1-4" << 3 << 2 << "--look=codes";
    // The whole atlas: many bands of rows, numbers of one to three digits.
    QTest::newRow("all, 8 a row") << "all" << 8 << 1 << "";
}

// The whole overview, pixel for pixel: the background, each level's exported picture enlarged
// with hard edges at its place in the grid, and its number drawn above it.
void TestCommands::renderIsTheLevelPicturesInTheirGrid()
{
    QFETCH(QString, levels);
    QFETCH(int, columns);
    QFETCH(int, scale);
    QFETCH(QString, look);

    RomFixture f;
    const QString rom = f.WriteRom(QStringLiteral("game.nes"), zunk::test::kTypicalRomSize, 21);
    QStringList args{"render", rom, levels, "--columns", QString::number(columns), "--scale", QString::number(scale),
                     "-o",     "-"};
    if (!look.isEmpty())
        args << look;
    const CliResult result = RunCli(args);
    QCOMPARE(result.err, QString());
    QCOMPARE(result.code, 0);
    const QImage atlas = QImage::fromData(result.out, "png").convertToFormat(QImage::Format_RGB32);

    std::vector<int> numbers;
    std::string error;
    QVERIFY(zunk::cli::ParseLevelList(levels.toStdString(), numbers, error));
    const zunk::LevelAtlas layout(static_cast<int>(numbers.size()), columns, scale);
    QImage expected(static_cast<int>(layout.Width()), static_cast<int>(layout.Height()), QImage::Format_RGB32);
    expected.fill(zunk::LevelAtlas::kBackground);
    {
        QPainter painter(&expected);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        for (std::size_t i = 0; i < numbers.size(); ++i) {
            QStringList one{"export", rom, QString::number(numbers[i]), "-f", "png", "-o", "-"};
            if (!look.isEmpty())
                one << look;
            const CliResult picture = RunCli(one);
            QCOMPARE(picture.code, 0);
            const QImage level = QImage::fromData(picture.out).convertToFormat(QImage::Format_RGB32);
            const QRect rect = layout.LevelRect(static_cast<int>(i));
            painter.drawImage(rect.topLeft(),
                              level.scaled(level.size() * scale, Qt::IgnoreAspectRatio, Qt::FastTransformation));
        }
    }
    zunk::Pixels labelled = zunk::test::FromQImage(expected);
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        const QRect rect = layout.LevelRect(static_cast<int>(i));
        zunk::LevelLabel::Draw(labelled, rect.left(),
                               rect.top() - (zunk::LevelAtlas::kLabelHeight - zunk::LevelAtlas::kLabelTop) * scale,
                               numbers[i], zunk::LevelAtlas::kLabelPixel * scale, zunk::LevelAtlas::kLabelColour);
    }
    expected = zunk::test::ToQImage(labelled);
    QCOMPARE(atlas.size(), expected.size());
    QVERIFY(atlas == expected);
}

QTEST_GUILESS_MAIN(TestCommands)
#include "tst_commands.moc"
