// zunk-cli patch create / apply / info, run as a process with no display: round trips in both
// formats, the ROM never changed, OUT either whole or absent, and a table of bad inputs that
// write nothing.

#include <unistd.h>

#include <QDir>
#include <QProcess>
#include <QtTest>
#include <zlib.h>

#include "ProcessRun.h"
#include "RomFixture.h"
#include "level/mdl_Const.h"

using zunk::test::RomFixture;

namespace {

// What one run of the program left behind. The tests judge it by exit code: 0 for done, 1 for a
// patch that info finds not to fit, 2 for a refusal.
struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the program that ZUNK_CLI names and returns once FinishRun has its result. Both streams are
// decoded as UTF-8, so they can be compared with paths and messages held as QString.
Run Cli(const QStringList& arguments)
{
    QProcess process;
    process.setProcessEnvironment(zunk::test::WithoutDisplay());
    process.start(QStringLiteral(ZUNK_CLI), arguments);
    const zunk::test::ProcessRun run = zunk::test::FinishRun(process);
    return {run.code, QString::fromUtf8(run.out), QString::fromUtf8(run.err)};
}

// A BPS patch with sizes of its own choosing and sound checksums, for patches no writer makes.
QByteArray BpsWithSizes(const QByteArray& numbers, std::uint32_t sourceCrc)
{
    // The numbers come in already encoded, so a caller can claim sizes that no real file of the
    // test has.
    QByteArray patch = QByteArray("BPS1") + numbers;
    // BPS stores its checksums with the lowest byte first.
    const auto put32 = [&patch](std::uint32_t v) {
        for (int s = 0; s < 32; s += 8)
            patch.append(char(v >> s & 0xFF));
    };
    put32(sourceCrc);
    put32(0);
    // The patch's own checksum covers everything before it, the source and target checksums
    // included, so it has to be appended last. With it correct, a refusal must come from the sizes
    // or the contents, not from damage.
    put32(std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(patch.constData()), uInt(patch.size()))));
    return patch;
}

// CRC32 of the whole file, header included, to compare with the values the program prints.
std::uint32_t Crc(const QByteArray& bytes)
{
    return std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(bytes.constData()), uInt(bytes.size())));
}

// A synthetic ROM whose level 5 holds zeros where the edit below writes, so that every cell of it
// changes.
QByteArray Original(qsizetype size, std::uint32_t seed = 1)
{
    // The same size and seed must give the same bytes: the _data slots work out checksums from one
    // copy while the tests write another to disk. A second seed gives a different ROM of equal
    // size.
    QByteArray rom = RomFixture::MakeBytes(size, seed);
    for (int i = 40; i < 60; ++i)
        rom[zunk::test::OffsetOf(5) + i] = 0;
    return rom;
}

// The edited ROM of the tests: cells of level 5 and level 40 changed, nothing else.
QByteArray EditLevels(QByteArray rom)
{
    // 20 bytes of two cells each. Both halves go from 0 to 1, which makes 40 changed cells.
    for (int i = 40; i < 60; ++i)
        rom[zunk::test::OffsetOf(5) + i] = char(0x11);
    // Flips the low half of the byte only, so one cell changes whatever the byte held: byte 3
    // holds cells 6 and 7, and cell 7 is the one changed. Without the ROM at hand a patch cannot
    // show this, and info then counts 2 cells.
    rom[zunk::test::OffsetOf(40) + 3] = char(rom[zunk::test::OffsetOf(40) + 3] ^ 0x0F);
    return rom;
}

} // namespace

// Each test builds its files in a RomFixture of its own and drives the program through Cli, so the
// tests share no state and can run in any order.
class TestPatchCommand : public QObject {
    Q_OBJECT

private slots:
    void roundTrips_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("extra");
        QTest::newRow("ips") << "hack.ips" << QStringList{};
        QTest::newRow("bps") << "hack.bps" << QStringList{};
        QTest::newRow("IPS in capitals") << "HACK.IPS" << QStringList{};
        // The ending .patch names no format, so the option has to decide.
        QTest::newRow("bps by --format") << "hack.patch" << QStringList{"--format", "bps"};
        // The edit touches nothing outside the levels, so with --levels-only the result must still
        // equal the edited ROM byte for byte.
        QTest::newRow("ips levels only") << "hack.ips" << QStringList{"--levels-only"};
        QTest::newRow("bps levels only") << "hack.bps" << QStringList{"--levels-only"};
    }

    void roundTrips()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, extra);
        RomFixture fixture;
        const QByteArray original = Original(zunk::test::kTypicalRomSize);
        const QByteArray modified = EditLevels(original);
        const QString rom = fixture.Write("original.nes", original);
        const QString edited = fixture.Write("edited.nes", modified);
        const QString patch = fixture.Path(name);
        const Run created = Cli(QStringList{"patch", "create", rom, edited, "-o", patch} + extra);
        QCOMPARE(created.exitCode, 0);
        // With 28 columns in a row, byte 40 starts at cell 80, which is row 2, column 24; the last
        // cell changed is 119, row 4, column 7. The rows add up to 4 + 28 + 8 = 40 cells.
        QVERIFY2(created.out.contains(
                     "level 5: 40 cells\n    row 2: columns 24-27\n    row 3: columns 0-27\n    row 4: columns 0-7\n"),
                 qPrintable(created.out));
        QVERIFY(created.out.contains("level 40: 1 cell\n    row 0: column 7\n"));

        const QString out = fixture.Path("out.nes");
        // Applies to the untouched original, not to the edited ROM, so the result can only come
        // from the patch. The original is read back afterwards to show that it was left alone.
        const Run applied = Cli({"patch", "apply", rom, patch, "-o", out});
        QCOMPARE(applied.exitCode, 0);
        QCOMPARE(RomFixture::Read(out), modified);
        QCOMPARE(RomFixture::Read(rom), original);
        QVERIFY(applied.out.contains(QString::asprintf("CRC32 %08X", Crc(modified))));
        // Nothing but the files named: no temporary file is left behind.
        QCOMPARE(QDir(fixture.Path(".")).entryList(QDir::Files | QDir::Hidden).size(), 4);

        // Given the ROM as well, info counts the cells that really change, so level 5 has the same
        // 40 as in the report of create.
        const Run info = Cli({"patch", "info", patch, rom});
        QCOMPARE(info.exitCode, 0);
        QVERIFY2(info.out.contains(QString("fits %1: yes").arg(rom)), qPrintable(info.out));
        QVERIFY(info.out.contains("level 5: 40 cells"));
    }

    void levelsOnlyLeavesOutTheRest()
    {
        RomFixture fixture;
        const QByteArray original = Original(zunk::test::kTypicalRomSize);
        QByteArray modified = EditLevels(original);
        modified[7] = char(modified[7] ^ 1);           // the header
        modified[100000] = char(modified[100000] ^ 1); // program data
        // Four bytes past the old end: the file grows, which counts as a difference outside the
        // levels too.
        modified.append("tail");
        const QString rom = fixture.Write("original.nes", original);
        const QString edited = fixture.Write("edited.nes", modified);
        const QString patch = fixture.Path("hack.bps");
        const Run created = Cli({"patch", "create", rom, edited, "-o", patch, "--levels-only"});
        QCOMPARE(created.exitCode, 0);
        // 1 + 1 + 4 = 6 bytes. 0x000186A0 is 100000, and the tail starts at 0x00030010, the length
        // of the original. Neighbouring bytes are joined into one range.
        QVERIFY2(created.out.contains(
                     "left out: 6 bytes outside the levels\n  0x00000007 (1 byte)\n  0x000186A0 (1 byte)\n  "
                     "0x00030010-0x00030013 (4 bytes)\n"),
                 qPrintable(created.out));
        const QString out = fixture.Path("out.nes");
        QCOMPARE(Cli({"patch", "apply", rom, patch, "-o", out}).exitCode, 0);
        // The result has the level edits and the original's length: header bit, program byte and
        // tail are all absent.
        QCOMPARE(RomFixture::Read(out), EditLevels(original));
        // Without the option, the same differences go into the patch and are listed as such.
        const Run whole = Cli({"patch", "create", rom, edited, "-o", fixture.Path("whole.ips")});
        QVERIFY2(whole.out.contains("outside the levels: 6 bytes\n"), qPrintable(whole.out));
        QVERIFY(!whole.out.contains("left out"));
    }

    void refusesToReplaceWithoutForce()
    {
        RomFixture fixture;
        const QByteArray original = Original(zunk::test::kFullRomSize);
        const QString rom = fixture.Write("original.nes", original);
        const QString edited = fixture.Write("edited.nes", EditLevels(original));
        const QString patch = fixture.Path("hack.bps");
        QCOMPARE(Cli({"patch", "create", rom, edited, "-o", patch}).exitCode, 0);
        // Something else already stands at OUT, with contents that are easy to recognise
        // afterwards.
        const QString out = fixture.Write("out.nes", "keep me");
        const Run refused = Cli({"patch", "apply", rom, patch, "-o", out});
        QCOMPARE(refused.exitCode, 2);
        QVERIFY2(refused.err.contains("already exists; nothing was written (--force replaces it)"),
                 qPrintable(refused.err));
        // A refusal must leave the old contents whole, not an emptied or half-written file.
        QCOMPARE(RomFixture::Read(out), QByteArray("keep me"));
        // The same command with --force succeeds, so the existing file was the one obstacle.
        QCOMPARE(Cli({"patch", "apply", rom, patch, "-o", out, "--force"}).exitCode, 0);
        QCOMPARE(RomFixture::Read(out), EditLevels(original));
        // The same holds for the patch that create writes.
        QCOMPARE(Cli({"patch", "create", rom, edited, "-o", patch}).exitCode, 2);
    }

    void refusesBadInput_data()
    {
        // The command column selects the arguments in refusesBadInput. The patch column holds the
        // bytes of hack.ips, except for two marker words, "from other" and "damaged", which ask
        // for a real BPS patch to be made.
        QTest::addColumn<QString>("command");
        QTest::addColumn<QByteArray>("patch");
        QTest::addColumn<QString>("message");
        // Built here only for their checksums; the test writes equal files of its own from the
        // same seeds.
        const QByteArray original = Original(zunk::test::kFullRomSize);
        const QByteArray other = Original(zunk::test::kFullRomSize, 2);
        QTest::newRow("BPS of another ROM")
            << "apply" << QByteArray("from other")
            << QString::asprintf("this patch is for a ROM with CRC32 %08X; ROM has %08X", Crc(other), Crc(original));
        QTest::newRow("damaged BPS") << "apply" << QByteArray("damaged")
                                     << "the patch file is damaged (its checksum does not match)";
        // Seven bytes of numbers are enough to claim 8 GiB, so the claim has to be refused by its
        // value. The checksum of the patch is correct and cannot be the reason.
        QTest::newRow("BPS target of gigabytes")
            << "apply" << BpsWithSizes(QByteArray("\x80\x00\x7F\x7E\x7E\x9E\x80", 7), Crc(original))
            << "claims a target of 8589934592 bytes (8.0 GiB); files over 64 MiB are refused";
        // One record for offset 0x000010 announces 5 bytes, but only 2 follow. The length of 12 is
        // given because of the NUL bytes.
        QTest::newRow("truncated IPS") << "apply" << QByteArray("PATCH\x00\x00\x10\x00\x05\x01\x02", 12)
                                       << "is it cut short?";
        // No records, just the end marker and after it the optional three-byte length to cut to:
        // 0xFF0000, which is 16711680 bytes.
        QTest::newRow("IPS past the end then cut")
            << "apply" << QByteArray("PATCHEOF\xFF\x00\x00", 11) << "the patch cuts the file to";
        // The literal is split because E is a hex digit: written in one piece, the escape would
        // run on into it.
        QTest::newRow("not a patch") << "apply"
                                     << QByteArray("\x7F"
                                                   "ELF")
                                     << "not a patch";
        QTest::newRow("empty patch file") << "apply" << QByteArray() << "not a patch";
        QTest::newRow("OUT is the ROM") << "apply to rom" << QByteArray("from other") << "is the ROM itself";
        // A second name for the same file: comparing paths would not notice that writing to it
        // changes the ROM.
        QTest::newRow("OUT is a hard link to the ROM")
            << "apply to a link" << QByteArray("from other") << "is the ROM itself";
        // A missing folder is made only for a result that is written.
        QTest::newRow("OUT in a missing folder, the patch cut short")
            << "apply to missing folder" << QByteArray("PATCH\x00\x00\x10") << "hack.ips";
        QTest::newRow("missing patch") << "apply missing" << QByteArray() << "missing.ips";
        QTest::newRow("patch over the original")
            << "create over the original" << QByteArray() << "is one of the ROMs the patch is made from";
        // Without --format the ending of the name has to tell the format.
        QTest::newRow("name without a format") << "create as hack.txt" << QByteArray() << "must end in .ips or .bps";
        QTest::newRow("unknown --format")
            << "create with --format xdelta" << QByteArray() << "'xdelta' is neither ips nor bps";
        // An IPS record has three bytes for its offset, so it reaches no further than 16 MiB.
        QTest::newRow("IPS of a file over 16 MiB")
            << "create large ips" << QByteArray() << "IPS cannot describe files over 16 MiB";
    }

    void refusesBadInput()
    {
        QFETCH(QString, command);
        QFETCH(QByteArray, patch);
        QFETCH(QString, message);
        RomFixture fixture;
        const QByteArray original = Original(zunk::test::kFullRomSize);
        const QByteArray other = Original(zunk::test::kFullRomSize, 2);
        const QString rom = fixture.Write("original.nes", original);
        const QString otherRom = fixture.Write("other.nes", other);
        const QString edited = fixture.Write("edited.nes", EditLevels(original));
        QString patchPath = fixture.Path("hack.ips");
        if (patch == "from other" || patch == "damaged") {
            patchPath = fixture.Path("hack.bps");
            // The source is the other ROM, so the patch is sound in itself but does not belong to
            // the ROM it is applied to later.
            QCOMPARE(Cli({"patch", "create", otherRom, edited, "-o", patchPath}).exitCode, 0);
            if (patch == "damaged") {
                QByteArray bytes = RomFixture::Read(patchPath);
                // One flipped bit, with the checksum at the end left as it was. This patch is also
                // for another ROM, and the row expects the damage to be reported, so the checksum
                // has to be tested before the source is compared.
                bytes[10] = char(bytes[10] ^ 0x40);
                QFile::remove(patchPath);
                fixture.Write("hack.bps", bytes);
            }
        } else if (command != "apply missing") {
            // Rows that create a patch get an empty hack.ips here. It plays no part in their
            // command and is simply among the files counted before the run.
            fixture.Write("hack.ips", patch);
        }
        // The path that must not exist after the run. The branches below change it where their
        // command would write somewhere else.
        QString out = fixture.Path("out.nes");
        QStringList arguments = {"patch", "apply", rom, patchPath, "-o", out};
        if (command == "apply to rom") {
            // Spelled with ./ so that the two paths differ as text, and with --force so that the
            // refusal cannot be the one for an existing file.
            arguments = {"patch", "apply", rom, patchPath, "-o", fixture.Path("./original.nes"), "--force"};
        } else if (command == "apply to a link") {
            const QString link = fixture.Path("link.nes");
            // The leading colons are needed: the local variable hides the function of the same
            // name. The link is made before the files are listed, so it belongs to the state that
            // has to stay.
            QVERIFY(::link(QFile::encodeName(rom).constData(), QFile::encodeName(link).constData()) == 0);
            arguments = {"patch", "apply", rom, patchPath, "-o", link, "--force"};
        } else if (command == "apply to missing folder") {
            // The folder none is not created here; the last check of the test makes sure that the
            // program did not create it either.
            arguments = {"patch", "apply", rom, patchPath, "-o", fixture.Path("none/out.nes")};
        } else if (command == "apply missing") {
            arguments = {"patch", "apply", rom, fixture.Path("missing.ips"), "-o", out};
        } else if (command == "create over the original") {
            out = fixture.Path("none.bps"); // nothing else may appear
            // --format gets past the .nes ending and --force past the existing file, which leaves
            // the clash with the source as the reason to refuse.
            arguments = {"patch", "create", rom, edited, "-o", rom, "--format", "bps", "--force"};
        } else if (command == "create as hack.txt") {
            out = fixture.Path("hack.txt");
            arguments = {"patch", "create", rom, edited, "-o", out};
        } else if (command == "create with --format xdelta") {
            out = fixture.Path("hack.bps");
            arguments = {"patch", "create", rom, edited, "-o", out, "--format", "xdelta"};
        } else if (command == "create large ips") {
            // 16777232 bytes, 16 more than 16 MiB. The edit is at byte 5, an offset IPS could well
            // describe, so it is the length of the file that is refused.
            QByteArray large = RomFixture::MakeBytes((16 << 20) + 16);
            const QString big = fixture.Write("big.nes", large);
            large[5] = 0;
            const QString bigEdited = fixture.Write("big-edited.nes", large);
            out = fixture.Path("big.ips");
            arguments = {"patch", "create", big, bigEdited, "-o", out};
        }
        // Taken after the preparations and right before the run, so any difference later is the
        // program's doing. Hidden files are listed as well, to catch a temporary file with a
        // leading dot.
        const QStringList before = QDir(fixture.Path(".")).entryList(QDir::Files | QDir::Hidden);
        const Run run = Cli(arguments);
        QCOMPARE(run.exitCode, 2);
        // The message goes to stderr under the program's name. The table holds just a part of it,
        // so paths that vary from run to run need not be spelled out.
        QVERIFY2(run.err.startsWith("zunk-cli: ") && run.err.contains(message), qPrintable(run.err));
        QVERIFY(run.out.isEmpty());
        QVERIFY(!QFile::exists(out));
        // Compares names alone; the contents of the ROM are checked separately below.
        QCOMPARE(QDir(fixture.Path(".")).entryList(QDir::Files | QDir::Hidden), before);
        QCOMPARE(RomFixture::Read(rom), original);
        // The listing above contains files, not folders, so a folder left behind needs its own
        // check.
        QVERIFY(!QFileInfo::exists(fixture.Path("none")));
    }

    // An IPS patch does not record which ROM it was made from, so a ROM that is too short cannot
    // be refused outright. The run succeeds and warns on stderr.
    void warnsWhenAnIpsPatchGrowsTheRom()
    {
        RomFixture fixture;
        const QByteArray original = Original(zunk::test::kFullRomSize);
        const QString rom = fixture.Write("original.nes", original);
        const QString edited = fixture.Write("edited.nes", EditLevels(original));
        const QString patch = fixture.Path("hack.ips");
        QCOMPARE(Cli({"patch", "create", rom, edited, "-o", patch}).exitCode, 0);
        // The first 1000 bytes of the original, which end before the places the patch writes to.
        const QString shortRom = fixture.Write("short.nes", original.left(1000));
        const Run run = Cli({"patch", "apply", shortRom, patch, "-o", fixture.Path("out.nes")});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.err.contains("its records reach past the end of " + shortRom + " (1000 bytes)"),
                 qPrintable(run.err));
        QCOMPARE(RomFixture::Read(shortRom), original.left(1000));
        // info gives the same verdict in the same words.
        const Run info = Cli({"patch", "info", patch, shortRom});
        QCOMPARE(info.exitCode, 0);
        // Takes what follows the patch's path and a colon, and drops the line end. What is left is
        // the bare warning, to be found again in the output of info.
        const QString warning = run.err.section(patch + ": ", 1).trimmed();
        // The line end is part of the search, so info may add nothing after the warning.
        QVERIFY2(info.out.contains("fits " + shortRom + ": yes, but " + warning + "\n"), qPrintable(info.out));
    }

    void infoTellsWhetherItFits_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("romName");
        // A script can rely on this code: 1 when the patch does not fit, and 0 when it does, even
        // with a warning.
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("expected");
        QTest::newRow("bps, its ROM") << "hack.bps"
                                      << "original.nes" << 0 << "yes (size and CRC32 match)";
        QTest::newRow("bps, another ROM") << "hack.bps"
                                          << "other.nes" << 1 << "no: this patch is for a ROM with CRC32";
        // A short ROM differs in both size and CRC32; the size is the reason given.
        QTest::newRow("bps, a short ROM") << "hack.bps"
                                          << "short.nes" << 1 << "no: this patch is for a ROM of";
        QTest::newRow("ips, its ROM") << "hack.ips"
                                      << "original.nes" << 0 << "yes, every record lies inside it";
        // The same short ROM that BPS refuses is accepted with a warning, since IPS holds no size
        // or checksum to compare with.
        QTest::newRow("ips, a short ROM") << "hack.ips"
                                          << "short.nes" << 0 << "yes, but its records reach past the end of";
    }

    void infoTellsWhetherItFits()
    {
        QFETCH(QString, name);
        QFETCH(QString, romName);
        QFETCH(int, exitCode);
        QFETCH(QString, expected);
        RomFixture fixture;
        const QByteArray original = Original(zunk::test::kFullRomSize);
        const QString rom = fixture.Write("original.nes", original);
        // The three ROMs are written for each row, and romName picks the one info is asked about.
        // The patch is always made from original.nes.
        fixture.Write("other.nes", Original(zunk::test::kFullRomSize, 2));
        fixture.Write("short.nes", original.left(1000));
        const QString edited = fixture.Write("edited.nes", EditLevels(original));
        const QString patch = fixture.Path(name);
        QCOMPARE(Cli({"patch", "create", rom, edited, "-o", patch}).exitCode, 0);
        const Run run = Cli({"patch", "info", patch, fixture.Path(romName)});
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(run.out.contains(QString("fits %1: %2").arg(fixture.Path(romName), expected)), qPrintable(run.out));
    }

    // Of the ranges outside the levels the first 20 are listed and the rest counted, whatever
    // tells them: what create changed, what a patch writes, what it changes in a ROM.
    void listsTheFirstRangesOutsideTheLevels_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("heading");
        QTest::newRow("bps create") << "hack.bps"
                                    << "create"
                                    << "outside the levels: 1030 bytes";
        QTest::newRow("bps info") << "hack.bps"
                                  << "info"
                                  << "written outside the levels: 1030 bytes";
        QTest::newRow("bps info with its ROM") << "hack.bps"
                                               << "info rom"
                                               << "changed outside the levels: 1030 bytes";
        QTest::newRow("ips info") << "hack.ips"
                                  << "info"
                                  << "written outside the levels: 1030 bytes";
        QTest::newRow("ips info with its ROM") << "hack.ips"
                                               << "info rom"
                                               << "changed outside the levels: 1030 bytes";
    }

    void listsTheFirstRangesOutsideTheLevels()
    {
        QFETCH(QString, name);
        QFETCH(QString, command);
        QFETCH(QString, heading);
        RomFixture fixture;
        const QByteArray original = RomFixture::MakeBytes(zunk::test::kTypicalRomSize);
        // Starts from the plain bytes without the zeros of Original, as no level is edited here.
        QByteArray edited = original;
        // Single bytes 100 apart, so each is a range of its own: 1030 ranges of 1 byte, from 60000
        // up to 162900. The XOR with a value other than zero changes a byte whatever it held.
        for (int k = 0; k < 1030; ++k)
            edited[60000 + 100 * k] = char(edited[60000 + 100 * k] ^ 0x5A);
        const QString rom = fixture.Write("original.nes", original);
        const QString modified = fixture.Write("edited.nes", edited);
        const QString patch = fixture.Path(name);
        // For the row "create" this output is the one examined; the info rows replace it with
        // their own below.
        Run run = Cli({"patch", "create", rom, modified, "-o", patch});
        QCOMPARE(run.exitCode, 0);
        if (command == "info")
            run = Cli({"patch", "info", patch});
        else if (command == "info rom")
            run = Cli({"patch", "info", patch, rom});
        QCOMPARE(run.exitCode, 0);
        const QStringList lines = run.out.split(QLatin1Char('\n'));
        // Looks for a whole line, so the shorter heading of create is not found inside "written
        // outside the levels" or "changed outside the levels".
        const qsizetype at = lines.indexOf(heading);
        QVERIFY2(at >= 0, qPrintable(run.out));
        // The first range is 60000 = 0xEA60. The 1000th is 60000 + 100 x 999 = 159900 = 0x2709C,
        // and the line after it counts the remaining 30. value() gives an empty string past the
        // end, so a short list fails the comparison and does not crash.
        QCOMPARE(lines.value(at + 1), QStringLiteral("  0x0000EA60 (1 byte)"));
        QCOMPARE(lines.value(at + 1000), QStringLiteral("  0x0002709C (1 byte)"));
        QCOMPARE(lines.value(at + 1001), QStringLiteral("  and 30 more ranges (30 bytes)"));
    }

    // A patch of the largest file create makes, with its headers, is read; one larger is refused
    // for its size before anything of it is looked at.
    void readsPatchesOfTheLargestFile_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("message");
        // 65 MiB is 68157440 bytes, the number the refusal quotes. The limit is inclusive: a file
        // of exactly this size gets as far as having its contents looked at, and zeros are then
        // not a patch.
        const qint64 largest = (65ll << 20);
        QTest::newRow("apply, the largest") << "apply" << largest << "not a patch";
        QTest::newRow("info, the largest") << "info" << largest << "not a patch";
        QTest::newRow("apply, one byte more") << "apply" << largest + 1 << "more than the 68157440";
        QTest::newRow("info, one byte more") << "info" << largest + 1 << "more than the 68157440";
    }

    void readsPatchesOfTheLargestFile()
    {
        QFETCH(QString, command);
        QFETCH(qint64, size);
        QFETCH(QString, message);
        RomFixture fixture;
        const QString rom = fixture.Write("original.nes", Original(zunk::test::kFullRomSize));
        // Created empty first, so that the resize below has a file to extend.
        const QString patch = fixture.Write("large.bps", QByteArray());
        QVERIFY(QFile::resize(patch, size)); // zeros, and a hole on the disk
        const Run run = command == "apply" ? Cli({"patch", "apply", rom, patch, "-o", fixture.Path("out.nes")})
                                           : Cli({"patch", "info", patch});
        // Both sizes end with the same exit code, so only the message tells a refusal for size
        // from one for contents.
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        QVERIFY(!QFile::exists(fixture.Path("out.nes")));
    }

    // Without the ROM, create's one changed cell of level 40 is its whole byte, two cells written,
    // and the report says why the counts differ.
    void infoDescribesAPatchAlone_data()
    {
        // One string for both formats: the explanation has to read the same in either report.
        const QString kWholeBytes = QStringLiteral(
            "(a patch writes whole bytes, two cells each: the cells written can be more than the cells create "
            "counted as changed; give the ROM to count only those)");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("lines");
        const QByteArray original = Original(zunk::test::kFullRomSize);
        // The sizes and checksums of source and target are stored in a BPS patch, so info can
        // print them without a ROM. For the patch's own CRC32 just the label is checked.
        QTest::newRow("bps") << "hack.bps"
                             << QStringList{"format: BPS",
                                            QString::asprintf("source: %lld bytes, CRC32 %08X",
                                                              zunk::test::kFullRomSize, Crc(original)),
                                            QString::asprintf("target: %lld bytes, CRC32 %08X",
                                                              zunk::test::kFullRomSize, Crc(EditLevels(original))),
                                            "patch CRC32: ",
                                            "levels written:",
                                            "level 40: 2 cells written",
                                            kWholeBytes};
        // Level 5 gets 20 equal bytes, stored as a run of one value, and level 40 a single byte: 2
        // records, 1 of them a run. IPS has no checksums to show.
        QTest::newRow("ips") << "hack.ips"
                             << QStringList{"format: IPS",
                                            "records: 2 (1 of them runs of one value)",
                                            "checksums: none",
                                            "levels written:",
                                            "level 5: 40 cells written",
                                            "level 40: 2 cells written",
                                            kWholeBytes};
    }

    void infoDescribesAPatchAlone()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, lines);
        RomFixture fixture;
        const QByteArray original = Original(zunk::test::kFullRomSize);
        const QString rom = fixture.Write("original.nes", original);
        const QString edited = fixture.Write("edited.nes", EditLevels(original));
        const QString patch = fixture.Path(name);
        QCOMPARE(Cli({"patch", "create", rom, edited, "-o", patch}).exitCode, 0);
        // No ROM is passed, so the report can draw on the patch alone and speaks of cells written,
        // not changed.
        const Run run = Cli({"patch", "info", patch});
        QCOMPARE(run.exitCode, 0);
        // Each entry may be found anywhere in the output; their order and the lines between them
        // are not checked.
        for (const QString& line : lines)
            QVERIFY2(run.out.contains(line), qPrintable(line + " missing from:\n" + run.out));
    }
};

// The tests need no window system, so main comes without a GUI application. The include below
// brings in the moc code for the class defined above.
QTEST_GUILESS_MAIN(TestPatchCommand)
#include "tst_patchcommand.moc"
