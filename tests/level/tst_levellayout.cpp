/*
 * Checks zunk::LevelAt, which turns a byte offset into a level number, or nullopt where no level
 * lies. One test takes its positions from zunk::LevelOffset, so it shows that the two functions
 * undo each other. The other uses literal offsets, so a mistake shared by both functions would
 * still show up.
 */
#include <cstdint>
#include <limits>
#include <optional>

#include <QTest>

#include "level/LevelLayout.h"

using Offset = std::uint64_t;
// QTest keeps table cells as QVariant, so addColumn and QFETCH need this type registered.
Q_DECLARE_METATYPE(std::optional<int>)

class TestLevelLayout : public QObject {
    Q_OBJECT

private slots:
    // Every byte of every level maps back to its level, and the bytes just outside each level
    // belong to its neighbour or to no level at all.
    void everyLevelRoundTrips()
    {
        for (int n = 1; n <= zunk::kLevelCount; ++n) {
            const Offset start = Offset(zunk::LevelOffset(n));
            const Offset last = start + zunk::kPackedLevelSize - 1;
            const bool firstOfGroup = (n - 1) % zunk::kLevelsPerGroup == 0;
            // Level 16 ends a group: level 17 starts further on, at 8208, not at the next byte.
            // The count check also covers a final group that is not full.
            const bool lastOfGroup = n % zunk::kLevelsPerGroup == 0 || n == zunk::kLevelCount;
            QVERIFY2(zunk::LevelAt(start) == n, qPrintable(QString("start of level %1").arg(n)));
            QVERIFY2(zunk::LevelAt(last) == n, qPrintable(QString("last byte of level %1").arg(n)));
            QVERIFY2(zunk::LevelAt(start - 1) == (firstOfGroup ? std::nullopt : std::optional<int>(n - 1)),
                     qPrintable(QString("byte before level %1").arg(n)));
            QVERIFY2(zunk::LevelAt(last + 1) == (lastOfGroup ? std::nullopt : std::optional<int>(n + 1)),
                     qPrintable(QString("byte after level %1").arg(n)));
        }
    }

    void offsetsAtTheEdges_data()
    {
        QTest::addColumn<Offset>("offset");
        QTest::addColumn<std::optional<int>>("level");
        QTest::newRow("first byte of the header") << Offset(0) << std::optional<int>();
        QTest::newRow("last byte of the header") << Offset(15) << std::optional<int>();
        QTest::newRow("first byte of level 1") << Offset(16) << std::optional<int>(1);
        QTest::newRow("byte 5 of level 2") << Offset(357) << std::optional<int>(2);
        // 16 header bytes plus 16 levels of 336 bytes give 5392.
        QTest::newRow("first byte after group 0") << Offset(5392) << std::optional<int>();
        QTest::newRow("last byte before group 1") << Offset(8207) << std::optional<int>();
        QTest::newRow("first byte of level 17") << Offset(8208) << std::optional<int>(17);
        QTest::newRow("last byte of level 112") << Offset(54543) << std::optional<int>(112);
        QTest::newRow("first byte after level 112") << Offset(54544) << std::optional<int>();
        // 16 + 7 * 8192 = 57360 fits the group spacing, so only the level count rules it out.
        QTest::newRow("where a level 113 would begin") << Offset(57360) << std::optional<int>();
        // Cut to 32 bits, this would become 16, the first byte of level 1.
        QTest::newRow("past 4 GiB, in a level's place") << (Offset(1) << 32) + 16 << std::optional<int>();
        QTest::newRow("largest offset") << std::numeric_limits<Offset>::max() << std::optional<int>();
    }
    void offsetsAtTheEdges()
    {
        QFETCH(Offset, offset);
        QFETCH(std::optional<int>, level);
        QCOMPARE(zunk::LevelAt(offset), level);
    }
};

QTEST_GUILESS_MAIN(TestLevelLayout)
#include "tst_levellayout.moc"
