/*
 * Checks the path of a level between a ROM file and the global grid: LoadLevel reads the packed
 * bytes into LevelBytes and splits each into two codes in LevelTiles, and SaveLevel packs the
 * codes and writes them back. Both take the level number from m_curLevel, which initTestCase binds
 * once, so a test sets that field first. Tests that need a failing disk put a ScopedFaultyOpener
 * in place before they open the file. The grid is global and outlives each test, so no test may
 * count on it being blank.
 */
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>

#include <QFile>
#include <QTest>

#include <unistd.h>

#include "FaultyRomFile.h"
#include "RomFixture.h"
#include "level/RomFile.h"
#include "level/mdl_Const.h"
#include "level/mdl_func.h"
#include "level/mdl_init.h"

using zunk::test::FsPath;
using zunk::test::OffsetOf;
using zunk::test::RomFixture;

class TestLevelStore : public QObject {
    Q_OBJECT

private:
    // LoadLevel and SaveLevel see this field through the pointer given to BindCurLevel, so
    // assigning it is how a test chooses a level; 0 means that none is chosen.
    std::int16_t m_curLevel = 0;
    RomFixture m_fixture;

    bool Open(const QString& path) { return OpenRomFile(FsPath(path)); }

    // Opens path and loads level n from it.
    void OpenAndLoad(const QString& path, int level)
    {
        QVERIFY(Open(path));
        // This must come before LoadLevel, which takes no argument: with 0 still in place the load
        // would succeed and leave the grid alone.
        m_curLevel = static_cast<std::int16_t>(level);
        QVERIFY(LoadLevel().ok());
    }

    // Every byte outside [from, from + size) of the two images is equal.
    static void CompareOutside(const QByteArray& before, const QByteArray& after, qsizetype from, qsizetype size)
    {
        // The bytes inside the range are not looked at, so a test that cares about them compares
        // them itself.
        QCOMPARE(after.size(), before.size());
        QCOMPARE(after.left(from), before.left(from));
        QCOMPARE(after.mid(from + size), before.mid(from + size));
    }

private slots:
    void initTestCase()
    {
        // No level has been loaded at this point, so this is the one place where the start state
        // of the globals can be seen.
        QVERIFY(std::all_of(LevelTiles.begin(), LevelTiles.end(), [](auto c) { return c == 0; }));
        QVERIFY(std::all_of(LevelBytes.begin(), LevelBytes.end(), [](auto c) { return c == 0; }));
        InitLevelOffsets();
        BindCurLevel(&m_curLevel);
        QVERIFY(m_fixture.IsValid());
    }
    // Qt Test calls this after each test function and each data row, failed ones too, so no open
    // file or level number carries over. LevelTiles and LevelBytes are not reset.
    void cleanup()
    {
        CloseRomFile();
        m_curLevel = 0;
    }

    void unpacksUpperNibbleFirst_data()
    {
        QTest::addColumn<int>("byte");
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("right");
        QTest::newRow("0xA3") << 0xA3 << 10 << 3;
        QTest::newRow("0x00") << 0x00 << 0 << 0;
        QTest::newRow("0xFF") << 0xFF << 15 << 15;
        QTest::newRow("0x0F") << 0x0F << 0 << 15;
        QTest::newRow("0xF0") << 0xF0 << 15 << 0;
    }
    void unpacksUpperNibbleFirst()
    {
        QFETCH(int, byte);
        QFETCH(int, left);
        QFETCH(int, right);
        // Byte j holds codes 2 * j and 2 * j + 1: with j = 123 and 0xA3, the upper nibble 10 lands
        // in LevelTiles[246] and the lower nibble 3 in LevelTiles[247].
        const int level = 5, j = 123;
        QByteArray bytes = RomFixture::MakeBytes(zunk::test::kTypicalRomSize);
        bytes[OffsetOf(level) + j] = static_cast<char>(byte);
        OpenAndLoad(m_fixture.Write("nibbles.nes", bytes), level);
        QCOMPARE(int(LevelTiles[2 * j]), left);
        QCOMPARE(int(LevelTiles[2 * j + 1]), right);
        QCOMPARE(int(LevelBytes[j]), byte);
    }

    void packsUpperNibbleFirst()
    {
        const int level = 40, j = 7;
        const QString path = m_fixture.WriteRom("pack.nes");
        OpenAndLoad(path, level);
        LevelTiles[2 * j] = 10;
        LevelTiles[2 * j + 1] = 3;
        QVERIFY(SaveLevel().ok());
        // 10 * 16 + 3 = 163 = 0xA3. SaveLevel also refreshes LevelBytes, so the packed copy in
        // memory agrees with the file after a save.
        QCOMPARE(std::uint8_t(RomFixture::Read(path)[OffsetOf(level) + j]), std::uint8_t(0xA3));
        QCOMPARE(int(LevelBytes[j]), 0xA3);
    }

    void loadThenSaveLeavesFileAsItWas()
    {
        const QString path = m_fixture.WriteRom("roundtrip.nes", zunk::test::kTypicalRomSize, 7);
        const QByteArray before = RomFixture::Read(path);
        QVERIFY(Open(path));
        // Nibbles swapped in both directions would cancel out here, so this loop does not replace
        // the two nibble tests, which check each direction by itself.
        for (int level = 1; level <= zunk::kLevelCount; ++level) {
            m_curLevel = static_cast<std::int16_t>(level);
            QVERIFY(LoadLevel().ok());
            QVERIFY(SaveLevel().ok());
        }
        CloseRomFile();
        QCOMPARE(RomFixture::Read(path), before);
    }

    // A save of level n touches offset(n)..offset(n)+335 and nothing else, group edges included.
    void saveTouchesOnlyItsLevel_data()
    {
        QTest::addColumn<int>("level");
        // Many rows sit on either side of a group edge. Level 16 ends at 5056 + 335 = 5391 and
        // level 17 starts at 8208, so a save that ran too far would land in the gap between them,
        // which the comparison also covers.
        for (int level : {1, 2, 15, 16, 17, 32, 33, 48, 49, 64, 65, 80, 81, 96, 97, 111, 112})
            QTest::newRow(qPrintable(QString::number(level))) << level;
    }
    void saveTouchesOnlyItsLevel()
    {
        QFETCH(int, level);
        const QString path = m_fixture.WriteRom("only.nes", zunk::test::kTypicalRomSize, 11);
        const QByteArray before = RomFixture::Read(path);
        OpenAndLoad(path, level);
        // 15 - code inverts a nibble, so each byte becomes its complement: 0xA3 gives 5 and 12,
        // packed as 0x5C. No byte can stay equal by chance, so the loop at the end proves that all
        // 336 were written.
        for (auto& code : LevelTiles)
            code = static_cast<std::int16_t>(15 - code); // every nibble changes
        QVERIFY(SaveLevel().ok());
        const QByteArray after = RomFixture::Read(path);
        CompareOutside(before, after, OffsetOf(level), zunk::kPackedLevelSize);
        for (int j = 0; j < zunk::kPackedLevelSize; ++j)
            QCOMPARE(std::uint8_t(after[OffsetOf(level) + j]), std::uint8_t(~before[OffsetOf(level) + j]));
    }

    void saveWithNoLevelWritesNothing_data()
    {
        QTest::addColumn<int>("level");
        QTest::newRow("0, before any load") << 0;
        QTest::newRow("-1") << -1;
        QTest::newRow("113") << 113;
    }
    // A level number outside 1 to 112 makes both calls succeed without doing anything, rather than
    // fail.
    void saveWithNoLevelWritesNothing()
    {
        QFETCH(int, level);
        zunk::test::RomFaults faults;
        zunk::test::ScopedFaultyOpener opener(faults);
        const QString path = m_fixture.WriteRom("nolevel.nes");
        const QByteArray before = RomFixture::Read(path);
        QVERIFY(Open(path));
        m_curLevel = static_cast<std::int16_t>(level);
        const auto tilesBefore = LevelTiles;
        QVERIFY(SaveLevel().ok());
        QVERIFY(LoadLevel().ok());
        // Counting writes catches a save that wrote the same bytes again, which comparing the file
        // alone would miss.
        QCOMPARE(faults.writes, 0);
        QVERIFY(tilesBefore == LevelTiles);
        CloseRomFile();
        QCOMPARE(RomFixture::Read(path), before);
    }

    // After a close and an open, a save before any load writes the grid left from before at
    // CurLevel's offset into whichever file is open now (how a level is copied between ROMs),
    // and changes no other byte of it.
    void saveAfterReopenBeforeLoad_data()
    {
        QTest::addColumn<QString>("reopened");
        QTest::newRow("another file") << "other";
        QTest::newRow("a copy of the file") << "copy";
        QTest::newRow("the same file again") << "same";
        QTest::newRow("the same file by a hard link") << "hard link";
        QTest::newRow("a file put in its place") << "replaced";
    }
    // Level 5 of a is loaded and inverted, then b is opened and saved into without a load. Closing
    // the file leaves m_curLevel at 5, so the grid goes to offset 1360 of b.
    void saveAfterReopenBeforeLoad()
    {
        QFETCH(QString, reopened);
        const int level = 5;
        const QString a = m_fixture.WriteRom("a.nes", zunk::test::kTypicalRomSize, 1);
        QString b = a;
        if (reopened == "other") {
            b = m_fixture.WriteRom("b.nes", zunk::test::kTypicalRomSize, 2);
        } else if (reopened == "copy") {
            b = m_fixture.Write("copy.nes", RomFixture::Read(a));
        } else if (reopened == "hard link") {
            b = m_fixture.Path("link.nes");
            QCOMPARE(::link(QFile::encodeName(a).constData(), QFile::encodeName(b).constData()), 0);
        }
        OpenAndLoad(a, level);
        const auto loaded = LevelTiles;
        for (auto& code : LevelTiles)
            code = static_cast<std::int16_t>(15 - code);
        if (reopened == "replaced") {
            // Saving into the file that was moved away is refused; the file now under its name takes it.
            const QString fresh = m_fixture.WriteRom("fresh.nes", zunk::test::kTypicalRomSize, 3);
            // After the rename the path names the fresh file, while the open handle still refers
            // to the old one, so a save now would go to a file that this path no longer reaches.
            QCOMPARE(::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(a).constData()), 0);
            const auto saved = SaveLevel();
            QVERIFY(!saved.ok());
            QVERIFY2(QString::fromStdString(saved.reason()).contains("moved or replaced"), saved.reason().c_str());
        }
        CloseRomFile();
        // This is read only now, because in the replaced case the file under this name has other
        // contents than at the start.
        const QByteArray before = RomFixture::Read(b);
        QVERIFY(Open(b));
        const auto saved = SaveLevel();
        CloseRomFile();
        QVERIFY2(saved.ok(), saved.reason().c_str());
        const QByteArray after = RomFixture::Read(b);
        CompareOutside(before, after, OffsetOf(level), zunk::kPackedLevelSize);
        std::array<std::uint8_t, zunk::kPackedLevelSize> expected{};
        // The expected bytes come from the codes as loaded, not from LevelTiles, so a grid changed
        // by the close or the open would show.
        for (std::size_t j = 0; j < zunk::kPackedLevelSize; ++j)
            expected[j] = static_cast<std::uint8_t>((15 - loaded[2 * j]) * 16 + (15 - loaded[2 * j + 1]));
        for (int j = 0; j < zunk::kPackedLevelSize; ++j)
            QCOMPARE(std::uint8_t(after[OffsetOf(level) + j]), expected[static_cast<std::size_t>(j)]);
    }

    void shortFileReadsZerosPastItsEnd()
    {
        const int level = 112;
        // 54208 + 100 = 54308 bytes: the load finds 100 of the 336 bytes, takes the other 236 as
        // zeros and still reports success.
        const qsizetype size = OffsetOf(level) + 100; // ends in the middle of level 112
        const QByteArray bytes = RomFixture::MakeBytes(size, 3);
        const QString path = m_fixture.Write("short.nes", bytes);
        OpenAndLoad(path, level);
        for (int j = 0; j < 100; ++j)
            QCOMPARE(int(LevelBytes[static_cast<std::size_t>(j)]), int(std::uint8_t(bytes[OffsetOf(level) + j])));
        for (std::size_t j = 100; j < zunk::kPackedLevelSize; ++j) {
            QCOMPARE(int(LevelBytes[j]), 0);
            QCOMPARE(int(LevelTiles[2 * j]), 0);
        }
        // The save is refused although the load succeeded, since level 112 needs offsets up to
        // 54543. Comparing the file afterwards shows that not even the 100 bytes that fit were
        // written.
        const auto saved = SaveLevel();
        QVERIFY(!saved.ok());
        QVERIFY2(QString::fromStdString(saved.reason()).contains("too short"), saved.reason().c_str());
        CloseRomFile();
        QCOMPARE(RomFixture::Read(path), bytes);
    }

    // Every way a save can fail is reported, and the file and the grid stay as they were.
    void failedSaveIsReported_data()
    {
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("failWrite");
        QTest::addColumn<bool>("failFlush");
        QTest::addColumn<QString>("reason");
        QTest::newRow("read-only file") << true << false << false << "can only be read: Permission denied";
        QTest::newRow("write fails") << false << true << false << "No space left on device";
        QTest::newRow("flush fails") << false << false << true << "Input/output error";
    }
    void failedSaveIsReported()
    {
        QFETCH(bool, readOnly);
        QFETCH(bool, failWrite);
        QFETCH(bool, failFlush);
        QFETCH(QString, reason);
        zunk::test::RomFaults faults;
        zunk::test::ScopedFaultyOpener opener(faults);
        const QString path = m_fixture.WriteRom("faulty.nes");
        OpenAndLoad(path, 20);
        // The faults are set after the load, so that only the save meets them; changes to this
        // object reach the file that is already open.
        faults.readOnly = readOnly;
        faults.failWrite = failWrite;
        faults.failFlush = failFlush;
        // The grid must differ from what was loaded, or a LevelBytes refreshed by the failed save
        // would look the same as before. The % 16 keeps the code within a nibble: 15 becomes 0.
        LevelTiles[3] = static_cast<std::int16_t>((LevelTiles[3] + 1) % 16);
        const auto tiles = LevelTiles;
        const auto bytes = LevelBytes;
        const auto saved = SaveLevel();
        QVERIFY(!saved.ok());
        QVERIFY2(QString::fromStdString(saved.reason()).contains(reason), saved.reason().c_str());
        QVERIFY(tiles == LevelTiles);
        // When only the flush fails, the write before it is not disturbed, so LevelBytes may
        // already hold the new bytes and is not compared.
        if (!failFlush)
            QVERIFY(bytes == LevelBytes);
    }

    // A save that fails halfway leaves the file byte for byte as it was: the room is reserved
    // first, and bytes that did reach the file are put back. Only when even that fails does the
    // file keep part of the level, and the reason then says which bytes.
    void failedWriteLeavesFileAsItWas_data()
    {
        QTest::addColumn<bool>("failReserve");
        QTest::addColumn<int>("cutAfter");
        QTest::addColumn<bool>("putBackFails");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no room for the level") << true << -1 << false << "No space left on device";
        QTest::newRow("disk full after 200 bytes") << false << 200 << false << "No space left on device";
        QTest::newRow("disk full after 1 byte") << false << 1 << false << "No space left on device";
        QTest::newRow("disk full after 200 bytes, put-back fails")
            << false << 200 << true << "partly changed, at offsets 9216 to 9415";
    }
    void failedWriteLeavesFileAsItWas()
    {
        QFETCH(bool, failReserve);
        QFETCH(int, cutAfter);
        QFETCH(bool, putBackFails);
        QFETCH(QString, reason);
        const int level = 20; // offset 9216
        zunk::test::RomFaults faults;
        zunk::test::ScopedFaultyOpener opener(faults);
        const QString path = m_fixture.WriteRom("halfway.nes", zunk::test::kTypicalRomSize, 4);
        const QByteArray before = RomFixture::Read(path);
        OpenAndLoad(path, level);
        for (auto& code : LevelTiles)
            code = static_cast<std::int16_t>(15 - code);
        // A failed reservation stops the save before its write. A cut at 200 lets offsets 9216 to
        // 9415 reach the file, and failLaterWrites then makes putting them back fail too. A cut of
        // -1 means no cut.
        faults.failReserve = failReserve;
        faults.cutWriteAfter = cutAfter;
        faults.failLaterWrites = putBackFails;
        const auto saved = SaveLevel();
        CloseRomFile();
        QVERIFY(!saved.ok());
        QVERIFY2(QString::fromStdString(saved.reason()).contains(reason), saved.reason().c_str());
        const QByteArray after = RomFixture::Read(path);
        if (!putBackFails) {
            QVERIFY(!QString::fromStdString(saved.reason()).contains("partly"));
            QCOMPARE(after, before);
            return;
        }
        // Exactly the bytes named in the reason hold the new level; everything else is as it was.
        const qsizetype from = OffsetOf(level);
        // The range is cutAfter bytes long and not a whole level, so bytes 200 to 335 of the level
        // are also checked to hold their old values.
        CompareOutside(before, after, from, cutAfter);
        for (int j = 0; j < cutAfter; ++j)
            QCOMPARE(std::uint8_t(after[from + j]), std::uint8_t(~before[from + j]));
    }

    void saveIsFlushedOnce()
    {
        zunk::test::RomFaults faults;
        zunk::test::ScopedFaultyOpener opener(faults);
        OpenAndLoad(m_fixture.WriteRom("flush.nes"), 9);
        QVERIFY(SaveLevel().ok());
        // The count covers opening, loading and saving together: the level goes out in one write,
        // and neither the open nor the load writes.
        QCOMPARE(faults.writes, 1);
        QCOMPARE(faults.flushes, 1);
    }

    // A failed load keeps the grid but blocks saving until a load succeeds. This differs from the
    // state after a close and an open, where the old grid may be saved at once.
    void failedLoadLeavesGridAsItWas()
    {
        zunk::test::RomFaults faults;
        zunk::test::ScopedFaultyOpener opener(faults);
        OpenAndLoad(m_fixture.WriteRom("readfail.nes"), 3);
        const auto tiles = LevelTiles;
        faults.failRead = true;
        m_curLevel = 4;
        const auto loaded = LoadLevel();
        QVERIFY(!loaded.ok());
        QCOMPARE(QString::fromStdString(loaded.reason()), QString("Input/output error"));
        QVERIFY(tiles == LevelTiles);
        // The grid still holds level 3: it must not be saved over level 4, and the save says so.
        faults.failRead = false;
        QVERIFY(!SaveLevel().ok());
        QCOMPARE(faults.writes, 0);
        // A successful load makes saving possible again.
        QVERIFY(LoadLevel().ok());
        QVERIFY(SaveLevel().ok());
        QCOMPARE(faults.writes, 1);
    }

    void headerIsNeverConsulted_data()
    {
        QTest::addColumn<QByteArray>("header");
        QTest::newRow("blank") << QByteArray(16, '\0');
        QTest::newRow("altered") << QByteArray(16, '\xEE');
    }
    void headerIsNeverConsulted()
    {
        QFETCH(QByteArray, header);
        const QByteArray normal = RomFixture::MakeBytes(zunk::test::kFullRomSize, 5);
        QByteArray odd = normal;
        // 16 bytes replace 16, so the levels do not shift; level 33 starts at 16400, well past the
        // header.
        odd.replace(0, 16, header);
        const QString path = m_fixture.Write("odd-header.nes", odd);
        OpenAndLoad(path, 33);
        for (int j = 0; j < zunk::kPackedLevelSize; ++j)
            QCOMPARE(int(LevelBytes[static_cast<std::size_t>(j)]), int(std::uint8_t(normal[OffsetOf(33) + j])));
        LevelTiles[0] = static_cast<std::int16_t>((LevelTiles[0] + 1) % 16);
        QVERIFY(SaveLevel().ok());
        const QByteArray after = RomFixture::Read(path);
        QCOMPARE(after.left(16), header);
        // The comparison is with odd and not normal, since the changed header has to survive the
        // save.
        CompareOutside(odd, after, OffsetOf(33), zunk::kPackedLevelSize);
    }

    void loadWithNoFileOpenFailsAndKeepsGrid()
    {
        // A real level number is needed here: with 0 both calls would succeed without a file.
        m_curLevel = 1;
        const auto tiles = LevelTiles;
        QVERIFY(!LoadLevel().ok());
        QVERIFY(!SaveLevel().ok());
        QVERIFY(tiles == LevelTiles);
    }
};

QTEST_GUILESS_MAIN(TestLevelStore)
#include "tst_levelstore.moc"
