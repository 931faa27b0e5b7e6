/*
 * Checks the file layer beneath the level grid: opening, single bytes, whole packed levels,
 * flushing, and what a file holds after a failed write. OpenRomFile, ReadRomByte, WriteRomByte and
 * CloseRomFile work on the one object that ProcessRomFile returns, while tests that need several
 * files make RomFile objects of their own. Most tests that write then close the file and read it
 * back whole, so that a stray byte shows as well as a missing one.
 */
#include <QDir>
#include <QFile>
#include <QTest>

#include <sys/stat.h>

#include <algorithm>
#include <array>

#include "FaultyRomFile.h"
#include "RomFixture.h"
#include "level/RomFile.h"

using zunk::test::FsPath;
using zunk::test::OffsetOf;
using zunk::test::RomFixture;

namespace {

using Packed = std::array<std::uint8_t, zunk::kPackedLevelSize>;

QByteArray Bytes(const Packed& packed)
{
    return QByteArray(reinterpret_cast<const char*>(packed.data()), qsizetype(packed.size()));
}

// Gives the complement of a level's bytes, so each one differs from the image: 0xA3 becomes 0x5C.
// The image must reach the end of the level, since the loop indexes all 336 bytes.
Packed Inverted(const QByteArray& rom, int level)
{
    Packed packed{};
    for (std::size_t j = 0; j < packed.size(); ++j)
        packed[j] = std::uint8_t(~rom[OffsetOf(level) + qsizetype(j)]);
    return packed;
}

} // namespace

class TestRomFile : public QObject {
    Q_OBJECT

private:
    RomFixture m_fixture;

private slots:
    // The process-wide file outlives a single test, so it is closed after each one, failed ones
    // too.
    void cleanup() { CloseRomFile(); }

    void opensExistingFilesOnly_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("opens");
        QTest::newRow("regular file") << "file" << true;
        QTest::newRow("empty file") << "empty" << true;
        QTest::newRow("missing file") << "missing" << false;
        QTest::newRow("folder") << "folder" << false;
        QTest::newRow("named pipe") << "fifo" << false;
        QTest::newRow("link to a ROM") << "link" << true;
        QTest::newRow("empty name") << "none" << false;
    }
    void opensExistingFilesOnly()
    {
        QFETCH(QString, kind);
        QFETCH(bool, opens);
        QString path;
        if (kind == "file")
            path = m_fixture.WriteRom("plain.nes");
        else if (kind == "empty")
            path = m_fixture.Write("empty.nes", {});
        else if (kind == "missing")
            path = m_fixture.Path("missing.nes");
        else if (kind == "folder") {
            path = m_fixture.Path("folder.nes");
            QVERIFY(QDir().mkpath(path));
        } else if (kind == "fifo") {
            path = m_fixture.Path("pipe.nes");
            // Opening a pipe for reading normally blocks until a writer appears, so this row also
            // shows that the refusal comes without waiting.
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == "link") {
            path = m_fixture.Path("link.nes");
            QVERIFY(QFile::link(m_fixture.WriteRom("target.nes"), path));
        }
        const bool existed = QFileInfo::exists(path);
        QCOMPARE(OpenRomFile(FsPath(path)), opens);
        QCOMPARE(zunk::ProcessRomFile().IsOpen(), opens);
        // Each refused row must leave a reason behind, and each successful open must leave it
        // empty.
        QCOMPARE(zunk::ProcessRomFile().LastOpenFailure().empty(), opens);
        QCOMPARE(QFileInfo::exists(path), existed); // never creates a file
    }

    void failedOpenClosesThePreviousFile()
    {
        QVERIFY(OpenRomFile(FsPath(m_fixture.WriteRom("first.nes"))));
        // A failed open does not fall back to first.nes, so a later write cannot land in the ROM
        // that was open before.
        QVERIFY(!OpenRomFile(FsPath(m_fixture.Path("nothing-here.nes"))));
        QVERIFY(!zunk::ProcessRomFile().IsOpen());
    }

    void readsAndWritesSingleBytes()
    {
        const QByteArray bytes = RomFixture::MakeBytes(1000, 9);
        const QString path = m_fixture.Write("bytes.nes", bytes);
        QVERIFY(OpenRomFile(FsPath(path)));
        QCOMPARE(ReadRomByte(500), std::uint8_t(bytes[500]));
        QCOMPARE(ReadRomByte(999), std::uint8_t(bytes[999]));
        QCOMPARE(ReadRomByte(1000), std::uint8_t(0)); // past the end
        // 2147483648 does not fit a signed 32-bit number and would turn negative if narrowed to
        // one, yet it must count as past the end. A result of 0 is no sure sign of failure, since
        // a real byte can be 0 too.
        QCOMPARE(ReadRomByte(1u << 31), std::uint8_t(0));
        QVERIFY(WriteRomByte(500, 0x5A).ok());
        QVERIFY(!WriteRomByte(1000, 0x5A).ok()); // would grow the file
        CloseRomFile();
        QByteArray expected = bytes;
        expected[500] = 0x5A;
        QCOMPARE(RomFixture::Read(path), expected);
    }

    void closingTwiceIsHarmless()
    {
        CloseRomFile();
        CloseRomFile();
        QVERIFY(!zunk::ProcessRomFile().IsOpen());
        // With no file open a read just gives 0, and only the write reports the failure.
        QCOMPARE(ReadRomByte(16), std::uint8_t(0));
        QVERIFY(!WriteRomByte(16, 1).ok());
    }

    void unusualNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("spaces") << "my level rom.nes";
        // The bytes are spelled out and decoded as UTF-8, so the name does not depend on the
        // encoding of the source file.
        QTest::newRow("non-ASCII") << QString::fromUtf8("Spiel \xC3\xBC\xC3\x9F \xE6\xB3\xA1.NES");
    }
    void unusualNames()
    {
        QFETCH(QString, name);
        const QString path = m_fixture.WriteRom(name);
        QVERIFY(OpenRomFile(FsPath(path)));
        QVERIFY(WriteRomByte(16, 0x42).ok());
        CloseRomFile();
        QCOMPARE(RomFixture::Read(path)[16], char(0x42));
    }

    // Two files open side by side, beside the editor's own: each object reads and writes only its
    // file, and closing one leaves the others open.
    void twoFilesOpenAtOnce()
    {
        // Different seeds give the three files different contents, so a read or write that reached
        // the wrong file would show.
        const QString pathA = m_fixture.WriteRom("a.nes", zunk::test::kTypicalRomSize, 21);
        const QString pathB = m_fixture.WriteRom("b.nes", zunk::test::kTypicalRomSize, 22);
        const QString pathC = m_fixture.WriteRom("c.nes", zunk::test::kTypicalRomSize, 23);
        const QByteArray a = RomFixture::Read(pathA);
        const QByteArray b = RomFixture::Read(pathB);
        const QByteArray c = RomFixture::Read(pathC);
        QVERIFY(OpenRomFile(FsPath(pathC)));
        zunk::RomFile first;
        zunk::RomFile second;
        QVERIFY(first.Open(FsPath(pathA)));
        QVERIFY(second.Open(FsPath(pathB)));
        QVERIFY(first.Identity() != second.Identity());

        Packed level{};
        QVERIFY(first.ReadLevel(5, level).ok());
        QCOMPARE(Bytes(level), a.mid(OffsetOf(5), zunk::kPackedLevelSize));
        // Level 5 of a goes into the place of level 7 in b, at 16 + 6 * 336 = 2032. WriteLevel
        // takes the bytes and the number as given, so the two need not belong together.
        QVERIFY(second.WriteLevel(7, level).ok());
        first.Close();
        QVERIFY(!first.IsOpen());
        QVERIFY(second.IsOpen() && zunk::ProcessRomFile().IsOpen());
        // This write comes after first was closed, so second must still have a working handle of
        // its own.
        QVERIFY(second.WriteLevel(112, level).ok());
        CloseRomFile();
        QVERIFY(second.IsOpen());
        second.Close();

        QByteArray expected = b;
        expected.replace(OffsetOf(7), zunk::kPackedLevelSize, Bytes(level));
        expected.replace(OffsetOf(112), zunk::kPackedLevelSize, Bytes(level));
        QCOMPARE(RomFixture::Read(pathB), expected);
        QCOMPARE(RomFixture::Read(pathA), a);
        QCOMPARE(RomFixture::Read(pathC), c);
    }

    // One file that leaves its flushes for later does not hold back another's.
    void flushDeferralIsPerFile()
    {
        // Both files are opened through the same opener, so this one counter adds up the flushes
        // of both. If deferral were shared between objects, the direct write would leave it at 0.
        zunk::test::RomFaults faults;
        const zunk::test::ScopedFaultyOpener opener(faults);
        zunk::RomFile deferred;
        zunk::RomFile direct;
        QVERIFY(deferred.Open(FsPath(m_fixture.WriteRom("deferred.nes"))));
        QVERIFY(direct.Open(FsPath(m_fixture.WriteRom("direct.nes"))));
        deferred.SetFlushDeferred(true);
        const Packed level{};
        QVERIFY(deferred.WriteLevel(1, level).ok());
        QCOMPARE(faults.flushes, 0);
        QVERIFY(direct.WriteLevel(1, level).ok());
        QCOMPARE(faults.flushes, 1);
        QVERIFY(deferred.Flush().ok());
        QCOMPARE(faults.flushes, 2);
    }

    // A level write that cannot be made leaves the file as it was: nothing is written for a level
    // that does not exist or does not fit, and bytes that reached the file are put back. Only when
    // that fails too does the file keep part of the level, and the reason says which bytes.
    void failedLevelWriteLeavesFileAsItWas_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<qsizetype>("size");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("changed"); // bytes of the level that stay changed
        QTest::addColumn<QString>("reason");
        const qsizetype full = zunk::test::kTypicalRomSize;
        QTest::newRow("level 0") << 0 << full << QString() << 0 << "There is no level 0";
        QTest::newRow("level 113") << 113 << full << QString() << 0 << "There is no level 113";
        QTest::newRow("file ends inside the level")
            << 3 << qsizetype(OffsetOf(3) + 100) << QString() << 0 << "too short: it has 788 bytes";
        QTest::newRow("read-only") << 3 << full << "read-only" << 0 << "can only be read: Permission denied";
        QTest::newRow("no room for the level") << 3 << full << "no room" << 0 << "No space left on device";
        QTest::newRow("disk full after 200 bytes") << 3 << full << "cut" << 0 << "No space left on device";
        QTest::newRow("disk full after 200 bytes, put-back fails")
            << 3 << full << "cut, no put-back" << 200 << "partly changed, at offsets 688 to 887";
    }
    void failedLevelWriteLeavesFileAsItWas()
    {
        QFETCH(int, level);
        QFETCH(qsizetype, size);
        QFETCH(QString, fault);
        QFETCH(int, changed);
        QFETCH(QString, reason);
        zunk::test::RomFaults faults;
        const zunk::test::ScopedFaultyOpener opener(faults);
        const QString path = m_fixture.WriteRom("halfway.nes", size, 5);
        const QByteArray before = RomFixture::Read(path);
        // The faults are in place before the open, yet the open must succeed in each row,
        // read-only included, so it is the write that has to refuse.
        faults.readOnly = fault == "read-only";
        faults.failReserve = fault == "no room";
        // -1 leaves the write whole. Both rows whose fault begins with "cut" stop it after 200
        // bytes, and only the last one also fails the put-back.
        faults.cutWriteAfter = fault.startsWith("cut") ? 200 : -1;
        faults.failLaterWrites = fault.endsWith("no put-back");
        zunk::RomFile file;
        QVERIFY(file.Open(FsPath(path)));
        // Every byte differs from the file's, so a byte left changed shows.
        const Packed packed =
            Inverted(RomFixture::MakeBytes(zunk::test::kTypicalRomSize, 5), std::clamp(level, 1, 112));
        // The new bytes come from a full-size image, because the short file ends after 788 bytes
        // while level 3 runs to offset 1023. The clamp turns 0 into 1 and 113 into 112 only to
        // pick some bytes; WriteLevel gets the number unclamped.
        const zunk::Status written = file.WriteLevel(level, packed);
        file.Close();
        QVERIFY(!written.ok());
        QVERIFY2(QString::fromStdString(written.reason()).contains(reason), written.reason().c_str());
        // Where changed is 0 the file must equal its old contents. In the last row offsets 688 to
        // 887 hold the first 200 new bytes and the rest of the level stays old.
        QByteArray expected = before;
        if (changed > 0)
            expected.replace(OffsetOf(level), changed, Bytes(packed).left(changed));
        QCOMPARE(RomFixture::Read(path), expected);
    }
};

QTEST_GUILESS_MAIN(TestRomFile)
#include "tst_romfile.moc"
