// Which cells of which levels a patch reaches, and what lies outside every level: the two nibbles
// of a byte are two cells, levels sit apart in groups, and bytes past the end of one file count.

#include <QtTest>

#include "formats/patch/LevelTouches.h"
#include "level/LevelLayout.h"

using Bytes = std::vector<std::uint8_t>;
using Ranges = std::vector<zunk::ByteRange>;
// QTest passes table cells around as QVariant, so the addColumn and QFETCH of Ranges rely on this
// type being known to the meta-type system. The macro has to stand at global scope, outside the
// unnamed namespace.
Q_DECLARE_METATYPE(Ranges)

namespace {

// A file that holds every level, all zeros.
Bytes Blank()
{
    // Levels are numbered from 1, so the offset of level kLevelCount is where the last level
    // starts, and one packed level more is its end. The 100 bytes after that belong to no level,
    // and countsBytesOfOneFileOnly expects exactly that many outside.
    return Bytes(std::size_t(zunk::LevelOffset(zunk::kLevelCount) + zunk::kPackedLevelSize + 100), 0);
}

// The byte is not held to the level's 336: At(16, 336) is the first byte of the tail behind level
// 16, and At(112, 336) the first one past the last level.
std::uint64_t At(int level, int byte)
{
    return std::uint64_t(zunk::LevelOffset(level) + byte);
}

} // namespace

// Qt Test runs each slot once per row of the _data slot that shares its name. The expectations
// rest on 336 bytes a level, two cells to a byte, so byte b holds cells 2b and 2b + 1.
class TestLevelTouches : public QObject {
    Q_OBJECT

private slots:
    void findsChangedCells_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("byte");
        QTest::addColumn<int>("mask");
        QTest::addColumn<QList<int>>("cells");
        // The high nibble is the even cell, the low nibble the odd one.
        QTest::newRow("high nibble") << 1 << 0 << 0xF0 << QList<int>{0};
        QTest::newRow("low nibble") << 1 << 0 << 0x0F << QList<int>{1};
        // One differing bit in each nibble is enough: byte 20 gives cells 2 * 20 and 2 * 20 + 1.
        QTest::newRow("both") << 5 << 20 << 0x11 << QList<int>{40, 41};
        QTest::newRow("last cell of a group's last level") << 16 << 335 << 0x01 << QList<int>{671};
        QTest::newRow("first cell of the next group") << 17 << 0 << 0x80 << QList<int>{0};
        QTest::newRow("last level") << 112 << 335 << 0xFF << QList<int>{670, 671};
    }

    void findsChangedCells()
    {
        QFETCH(int, level);
        QFETCH(int, byte);
        QFETCH(int, mask);
        QFETCH(QList<int>, cells);
        const Bytes before = Blank();
        Bytes after = before;
        // The file was all zeros, so the mask is exactly the difference, and a nibble that is zero
        // in it leaves its cell unchanged.
        after[At(level, byte)] = std::uint8_t(mask);
        const zunk::LevelTouches change = zunk::LevelTouches::FromChange(before, after);
        QVERIFY(change.Outside().Empty());
        // Every level is compared, not just the changed one, so a cell credited to a neighbouring
        // level fails too.
        for (int n = 1; n <= zunk::kLevelCount; ++n) {
            zunk::LevelTouches::Cells expected;
            if (n == level)
                for (int c : cells)
                    expected.set(std::size_t(c));
            QCOMPARE(change.LevelCells(n), expected);
        }
        // A written byte is both of its cells, whatever it held.
        const zunk::LevelTouches written = zunk::LevelTouches::FromWrites({{At(level, byte), 1}});
        QCOMPARE(written.LevelCells(level).count(), std::size_t(2));
        QVERIFY(written.LevelCells(level).test(std::size_t(2 * byte)));
    }

    void separatesBytesOutsideTheLevels_data()
    {
        QTest::addColumn<Ranges>("written");
        QTest::addColumn<Ranges>("outside");
        QTest::addColumn<int>("cellsOfLevel1");
        QTest::addColumn<int>("cellsOfLevel2");
        QTest::newRow("header") << Ranges{{0, 16}} << Ranges{{0, 16}} << 0 << 0;
        // Level 1 starts at byte 16. Of bytes 10 to 19, the first six are header and the last four
        // are eight cells.
        QTest::newRow("header into level 1") << Ranges{{10, 10}} << Ranges{{10, 6}} << 8 << 0;
        // Levels of one group touch: bytes 330 to 335 end level 1 with 12 cells, the other four
        // open level 2 with 8, and nothing falls outside.
        QTest::newRow("level 1 into level 2") << Ranges{{At(1, 330), 10}} << Ranges{} << 12 << 8;
        // Between group 1 and group 2 lies the unused tail of the group.
        QTest::newRow("across a group's tail")
            << Ranges{{At(16, 335), 4000}} << Ranges{{At(16, 336), At(17, 0) - At(16, 336)}} << 0 << 0;
        // Bytes 300 to 335 are still in level 112, which leaves 100 - 36 = 64 outside.
        QTest::newRow("past the last level") << Ranges{{At(112, 300), 100}} << Ranges{{At(112, 336), 64}} << 0 << 0;
    }

    void separatesBytesOutsideTheLevels()
    {
        QFETCH(Ranges, written);
        QFETCH(Ranges, outside);
        QFETCH(int, cellsOfLevel1);
        QFETCH(int, cellsOfLevel2);
        const zunk::LevelTouches touches = zunk::LevelTouches::FromWrites(written);
        QCOMPARE(touches.Outside().Listed(), outside);
        QCOMPARE(int(touches.LevelCells(1).count()), cellsOfLevel1);
        QCOMPARE(int(touches.LevelCells(2).count()), cellsOfLevel2);
    }

    void countsBytesOfOneFileOnly()
    {
        // A modified file cut inside level 112: its missing cells changed, and so did the tail.
        const Bytes before = Blank();
        // The cut keeps bytes 0 to 99 of level 112.
        const Bytes after(before.begin(), before.begin() + std::ptrdiff_t(At(112, 100)));
        const zunk::LevelTouches change = zunk::LevelTouches::FromChange(before, after);
        // Bytes 100 to 335 are missing, 236 of them. They count as changed although the original
        // holds zeros there.
        QCOMPARE(int(change.LevelCells(112).count()), 2 * 236);
        // Cell 199 is the low nibble of byte 99, the last byte kept.
        QVERIFY(!change.LevelCells(112).test(199));
        QCOMPARE(change.Outside().Listed(), (Ranges{{At(112, 336), 100}}));
        QCOMPARE(change.OutsideBytes(), std::uint64_t(100));
    }

    void listsTheFirstRangesAndCountsTheRest_data()
    {
        QTest::addColumn<int>("stride"); // one byte changed every `stride` bytes past the levels
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("ranges");
        QTest::addColumn<int>("bytes");
        QTest::newRow("as many as are listed") << 2 << 1000 << 1000 << 1000;
        QTest::newRow("one more") << 2 << 1001 << 1001 << 1001;
        QTest::newRow("every other byte") << 2 << 5000 << 5000 << 5000;
        QTest::newRow("touching bytes are one range") << 1 << 5000 << 1 << 5000;
    }

    void listsTheFirstRangesAndCountsTheRest()
    {
        QFETCH(int, stride);
        QFETCH(int, count);
        QFETCH(int, ranges);
        QFETCH(int, bytes);
        // The widest row writes its last byte at 2 * 4999 = 9998 past the levels, inside the 10010
        // bytes available there.
        const Bytes before(std::size_t(At(112, 336) + 2 * 5000 + 10), 0);
        Bytes after = before;
        std::vector<zunk::ByteRange> written;
        for (int k = 0; k < count; ++k) {
            const std::uint64_t at = At(112, 336) + std::uint64_t(k * stride);
            after[at] = 1;
            // Each byte is a write of its own, so with a stride of 1 FromWrites has to join 5000
            // touching ranges into one.
            written.push_back({at, 1});
        }
        for (const zunk::LevelTouches& touches :
             {zunk::LevelTouches::FromChange(before, after), zunk::LevelTouches::FromWrites(written)}) {
            QCOMPARE(touches.Outside().Count(), std::uint64_t(ranges));
            QCOMPARE(touches.OutsideBytes(), std::uint64_t(bytes));
            QCOMPARE(touches.Outside().Listed().size(), std::min<std::size_t>(std::size_t(ranges), 1000));
            QCOMPARE(touches.Outside().Listed().front(),
                     (zunk::ByteRange{At(112, 336), std::uint64_t(stride == 1 ? count : 1)}));
            // The maximum is taken while the numbers are signed: one range would give -999, which
            // would turn into a huge unsigned count.
            QCOMPARE(touches.Outside().UnlistedCount(), std::uint64_t(std::max(0, ranges - 1000)));
            QVERIFY(!touches.AnyLevel());
        }
    }

    void keepsOnlyLevelChanges()
    {
        const Bytes original = Blank();
        Bytes modified = original;
        modified[3] = 1;           // the header
        modified[At(7, 10)] = 2;   // a level
        modified[At(16, 400)] = 3; // a group's tail
        modified.push_back(4);     // grown
        Bytes expected = original;
        expected[At(7, 10)] = 2;
        // The result keeps the original's length, so the appended byte is gone along with the
        // header and tail changes.
        QCOMPARE(zunk::KeepLevelChangesOnly(original, modified), expected);
    }
};

QTEST_APPLESS_MAIN(TestLevelTouches)
#include "tst_leveltouches.moc"
