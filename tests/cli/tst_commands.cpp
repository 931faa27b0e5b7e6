// zunk-cli's commands in-process, where a check needs code. What a command line does with its
// inputs (output, status, files) is data in cases/, run by run_cases.py; kept here are the checks
// a case folder cannot state: faults of the ROM file injected through the store's opener (an open
// for reading only, a full disk at the Nth write, a file cut short meanwhile) and the count of its
// writes and flushes; two imports into one ROM at once (another process holding its lock); the
// permission bits of a replaced file under a chosen umask; ten imports in turn with a teammate's
// edits between them; and render's overview compared pixel for pixel with the level pictures it is
// made of.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>

#include <QDir>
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

using zunk::test::Args;
using zunk::test::CliResult;
using zunk::test::OffsetOf;
using zunk::test::RomFixture;
using zunk::test::RunCli;

using Files = QList<QPair<QString, QByteArray>>;
// The alias makes this possible: the macro takes one argument, and the comma inside QPair<QString,
// QByteArray> would split the type in two. Once declared, the list can be a table column and be
// read back with QFETCH. A pair is a name and either the file's bytes or an "@" word that says
// what to make instead.
Q_DECLARE_METATYPE(Files)

namespace {

// 24 rows of 28 seeded-random hexadecimal digits, as a user might write a level.
QByteArray LevelText(std::uint32_t seed, int rows = zunk::kRows, int columns = zunk::kColumns)
{
    // std::mt19937 gives the same numbers for the same seed with every standard library, so the
    // texts are the same in each run. A row is 28 digits and a newline, 29 bytes, so row r (from
    // 0) starts at byte r * 29; the tables below cut into the text at such offsets. Another count
    // of rows makes a level of the wrong shape.
    std::mt19937 rng(seed);
    QByteArray text;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c)
            text += "0123456789ABCDEF"[rng() % 16];
        text += '\n';
    }
    return text;
}

// Names in a folder, sorted.
QStringList Listing(const QString& folder)
{
    // Hidden shows leftovers whose names begin with a dot, and System shows FIFOs, devices and
    // sockets, which Files alone would pass over. Folders are not listed, and a folder that does
    // not exist gives an empty list, so a test that cares about either has to look separately.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// What a name is, a link not followed: its type, permission bits and inode, or nothing.
struct NameState {
    // A name that exists has its type bits set in the mode, so the default 0 cannot be mistaken
    // for a file. The inode tells a file that was left alone from one that was replaced by another
    // with the same permissions.
    mode_t mode = 0;
    ino_t inode = 0;
    bool operator==(const NameState&) const = default;
};
NameState StateOf(const QString& path)
{
    struct stat st {};
    // lstat, not stat: for a symbolic link the state must be the link's own, or a link replaced by
    // a copy of its target could go unnoticed. Any failure counts as "nothing there".
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return {st.st_mode, st.st_ino};
}

// The code of cell i of a level in a ROM image.
int CodeAt(const QByteArray& rom, int level, int cell)
{
    // Two cells share a byte, the even one in the upper nibble. Cell 91 (row 3, column 7) is the
    // lower nibble of byte 45. Levels count from 1, cells from 0 to 671, and the unsigned cast
    // keeps the shift from dragging a sign bit along.
    const auto byte = static_cast<std::uint8_t>(rom[OffsetOf(level) + cell / 2]);
    return cell % 2 == 0 ? byte >> 4 : byte & 0x0F;
}

void SetCodeAt(QByteArray& rom, int level, int cell, int code)
{
    auto& byte = reinterpret_cast<std::uint8_t&>(rom[OffsetOf(level) + cell / 2]);
    byte = cell % 2 == 0 ? static_cast<std::uint8_t>((byte & 0x0F) | (code << 4))
                         : static_cast<std::uint8_t>((byte & 0xF0) | (code & 0x0F));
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
    // QTest calls this after each test function and each table row, a failed one included, so
    // CloseRomFile runs between any two of them and no row depends on how the one before it ended.
    void cleanup() { CloseRomFile(); }

    void tenthImportOfOneMap_data();
    void tenthImportOfOneMap();
    void importWritesEachChangedLevelOnce();
    void importsIntoOneRomTakeTurns();
    void badInputLeavesTheRomAsItWas_data();
    void badInputLeavesTheRomAsItWas();
    void importThatCannotPutBackSaysWhatChanged_data();
    void importThatCannotPutBackSaysWhatChanged();
    void replacedFileKeepsOnlyItsOwnPermissionBits_data();
    void replacedFileKeepsOnlyItsOwnPermissionBits();
    void renderPlacesEveryLevel_data();
    void renderPlacesEveryLevel();
    void renderIsTheLevelPicturesInTheirGrid_data();
    void renderIsTheLevelPicturesInTheirGrid();
};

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

// Through the store: one write of the level's bytes per level that changes, none for a level that
// stays as it is, and one flush for them all.
void TestCommands::importWritesEachChangedLevelOnce()
{
    RomFixture f;
    const QString rom = f.WriteRom(QStringLiteral("game.nes"), zunk::test::kTypicalRomSize, 14);
    const QByteArray original = RomFixture::Read(rom);
    QVERIFY(QDir().mkdir(f.Path(QStringLiteral("in"))));
    f.Write(QStringLiteral("in/level-016.txt"), LevelText(30));
    // A copy of what the ROM holds, placed between two levels that do change: it must cost no
    // write.
    f.Write(QStringLiteral("in/level-017.bin"), original.mid(OffsetOf(17), zunk::kPackedLevelSize));
    f.Write(QStringLiteral("in/level-112.txt"), LevelText(31));

    // No fault is set, so the object serves as a counter alone. The opener that feeds it lives in
    // the inner scope, so that it is gone before the ROM is read back for the comparison.
    zunk::test::RomFaults faults;
    {
        const zunk::test::ScopedFaultyOpener opener(faults);
        const CliResult result = RunCli(Args({"import", "@rom", "@dir"}, f));
        QCOMPARE(result.err, QString());
        QCOMPARE(result.code, 0);
    }
    // Levels 16 and 112; level 17 stays as it is. One flush covers both, so a flush per level
    // would fail the next check.
    QCOMPARE(faults.writes, 2);
    QCOMPARE(faults.flushes, 1);
    const QByteArray now = RomFixture::Read(rom);
    QCOMPARE(now.size(), original.size());
    // Only the bytes of levels 16 and 112 may differ.
    for (qsizetype i = 0; i < now.size(); ++i) {
        // Level 16 ends at byte 5392 and level 17 begins at 8208, so this also watches the gap
        // between two groups of levels, where a write that runs on too far would land.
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

    // Levels 1 and 2 are in the file when the third write fails, and since later writes fail too,
    // the attempt to restore them fails as well. The message carries both errors: the one that
    // stopped the import and the one that stopped the repair.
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
        f.Write(QStringLiteral("in/level-00%1.txt").arg(level), LevelText(static_cast<std::uint32_t>(40 + level)));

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
    // The modes are octal: 06755 is setuid and setgid over 0755, and the two special bits have to
    // be gone afterwards.
    QTest::newRow("setuid and setgid dropped") << bin << 06755 << 022 << 0755;
    QTest::newRow("sticky dropped") << bin << 01644 << 022 << 0644;
    QTest::newRow("private file stays private") << bin << 0600 << 0 << 0600;
    // A new file under umask 027 would get 0640, as the next row shows. A replaced file keeps its
    // 0644, so the mode must be set explicitly instead of being left to the umask.
    QTest::newRow("own bits whatever the umask") << bin << 0644 << 027 << 0644;
    QTest::newRow("a new file under umask 027") << bin << -1 << 027 << 0640;
    QTest::newRow("a new file under umask 0") << bin << -1 << 0 << 0666;
    QTest::newRow("render, setuid dropped")
        << QStringList{"render", "@rom", "1", "-o", "@out/t.bin", "--force"} << 04711 << 022 << 0711;
    // The same ROM as original and as edited file makes a patch without a change in it, which is
    // still a file with a mode to look at.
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
        // chmod sets the bits as given, whatever the umask, so the old file starts with exactly
        // the mode in the table.
        QVERIFY(::chmod(QFile::encodeName(target).constData(), mode_t(before)) == 0);
    }
    // The umask belongs to the whole process, and the command runs in it. It is put back straight
    // after the run, before the first check, because a failing QCOMPARE returns at once and would
    // leave the later tests with this value. The "::" is needed as the local variable hides the
    // function.
    const mode_t previous = ::umask(mode_t(umask));
    const CliResult result = RunCli(Args(args, f));
    ::umask(previous);
    QCOMPARE(result.err, QString());
    QCOMPARE(result.code, 0);
    QVERIFY(RomFixture::Read(target) != "old");
    // The whole mode is compared, type bits included, so the result must be a regular file with no
    // special bit left.
    QCOMPARE(StateOf(target).mode, mode_t(S_IFREG | after));
    QCOMPARE(Listing(f.Path(QStringLiteral("out"))), QStringList{"t.bin"});
}

void TestCommands::renderPlacesEveryLevel_data()
{
    QTest::addColumn<QString>("levels");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("scale");
    QTest::addColumn<QString>("look"); // the look's option, or none
    QTest::addColumn<QSize>("size");

    // The sizes are worked out from a slot per level: the picture of 448 x 384, the label strip
    // above it and one gap. One more gap stands at the left and at the top, which is why each sum
    // begins with it.
    const int slotW = 448 + zunk::LevelAtlas::kGap;
    const int slotH = zunk::LevelAtlas::kLabelHeight + 384 + zunk::LevelAtlas::kGap;
    const int gap = zunk::LevelAtlas::kGap;
    QTest::newRow("three in rows of two") << "1-3" << 2 << 1 << "" << QSize(gap + 2 * slotW, gap + 2 * slotH);
    // Two levels with room for eight a row: the picture is as wide as two slots, with no empty
    // columns.
    QTest::newRow("columns beyond the count") << "9,4" << 8 << 1 << "--symbols" << QSize(gap + 2 * slotW, gap + slotH);
    QTest::newRow("scale 3") << "100,17" << 1 << 3 << "--look=codes" << QSize(3 * (gap + slotW), 3 * (gap + 2 * slotH));
    // 112 levels at 8 a row make 14 rows.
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

    const std::vector<int> numbers = zunk::cli::ParseLevelList(levels.toStdString());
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
    // Twelve levels in rows of five: 5, 5 and 2. The three places left over must show plain
    // background.
    QTest::newRow("five a row, the last row short") << "3-14" << 5 << 1 << "--symbols";
    // Neither ascending nor descending, so a renderer that sorted the levels would put them in the
    // wrong places.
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

    const std::vector<int> numbers = zunk::cli::ParseLevelList(levels.toStdString());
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

// The guiless main makes a QCoreApplication, so no display is needed; the images and the painter
// work without one. The moc file has to be included after the class, because a class with Q_OBJECT
// in a source file gets its meta-object code from there.
QTEST_GUILESS_MAIN(TestCommands)
#include "tst_commands.moc"
