/*
 * Checks the LevelOffsets table filled by InitLevelOffsets, which says where in the ROM file each
 * packed level starts. The table is filled once before the tests run, then held against fixed
 * values, a closed formula and the rule that levels stay apart. Index n stands for level n,
 * counted from 1.
 */
#include <QTest>

#include "level/mdl_Const.h"
#include "level/mdl_init.h"

class TestLevelOffsets : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { InitLevelOffsets(); }

    void knownOffsets_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("offset");
        QTest::newRow("1") << 1 << 16;
        QTest::newRow("2") << 2 << 352;
        QTest::newRow("3") << 3 << 688;
        QTest::newRow("16, last of group 0") << 16 << 5056;
        QTest::newRow("17, first of group 1") << 17 << 8208;
        QTest::newRow("32") << 32 << 13248;
        QTest::newRow("33") << 33 << 16400;
        QTest::newRow("97") << 97 << 49168;
        QTest::newRow("112") << 112 << 54208;
    }
    void knownOffsets()
    {
        QFETCH(int, level);
        QFETCH(int, offset);
        QCOMPARE(LevelOffsets[static_cast<std::size_t>(level)], offset);
    }

    // The table is built by steps; every entry must still agree with the closed form.
    void everyLevelMatchesClosedForm()
    {
        for (int n = 1; n <= zunk::kLevelCount; ++n) {
            const int expected = 16 + 8192 * ((n - 1) / 16) + 336 * ((n - 1) % 16);
            QVERIFY2(LevelOffsets[static_cast<std::size_t>(n)] == expected, qPrintable(QString("level %1").arg(n)));
        }
    }

    void levelsNeverOverlapAndStayInTheirStretch()
    {
        for (int n = 1; n <= zunk::kLevelCount; ++n) {
            const int start = LevelOffsets[static_cast<std::size_t>(n)];
            const int last = start + zunk::kPackedLevelSize - 1;
            const int stretch = (start - 16) / 8192;
            // Each group of 16 levels starts 8192 bytes after the one before and fills 16 * 336 =
            // 5376 of them. Level 17 runs from 8208 to 8543, so both ends give stretch 1.
            QCOMPARE((last - 16) / 8192, stretch);
            QVERIFY((last - 16) % 8192 < 5376);
            if (n > 1)
                QVERIFY(start >= LevelOffsets[static_cast<std::size_t>(n - 1)] + zunk::kPackedLevelSize);
        }
        QCOMPARE(LevelOffsets[112] + zunk::kPackedLevelSize - 1, 54543);
    }

    void secondCallGivesSameTable()
    {
        // This is a copy, so a second call that added to the old entries would show.
        const auto before = LevelOffsets;
        InitLevelOffsets();
        QVERIFY(before == LevelOffsets);
    }
};

QTEST_GUILESS_MAIN(TestLevelOffsets)
#include "tst_leveloffsets.moc"
