// The runs of differing bytes found eight and 32 bytes at a time are those a byte-by-byte look
// finds: runs that start, end or lie inside a word at every position, differences of one bit,
// of the top bit and of every bit, and runs that reach either end.
#include <cstdint>
#include <vector>

#include <QTest>

#include "formats/DifferingRuns.h"

using Runs = QList<QPair<int, int>>; // offset, length
Q_DECLARE_METATYPE(Runs)

namespace {

Runs Found(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, std::uint64_t base)
{
    Runs runs;
    zunk::ForEachDifferingRun(a.data(), b.data(), a.size(), base, [&runs](std::uint64_t offset, std::uint64_t length) {
        runs.append({int(offset), int(length)});
    });
    return runs;
}

// Byte by byte, with the offsets counted from 0.
Runs Expected(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b)
{
    Runs runs;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] == b[i])
            continue;
        if (!runs.isEmpty() && std::size_t(runs.last().first + runs.last().second) == i)
            ++runs.last().second;
        else
            runs.append({int(i), 1});
    }
    return runs;
}

} // namespace

class TestDifferingRuns : public QObject {
    Q_OBJECT

private slots:
    void runsAreThoseOfEachByte_data();
    void runsAreThoseOfEachByte();
    void offsetsCountFromTheBase();
};

void TestDifferingRuns::runsAreThoseOfEachByte_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("flip"); // what the changed bytes are XORed with
    QTest::addColumn<int>("period");
    QTest::addColumn<int>("changed"); // the first `changed` bytes of each period differ
    QTest::newRow("nothing differs") << 100 << 0xFF << 1 << 0;
    QTest::newRow("everything differs") << 100 << 0xFF << 1 << 1;
    QTest::newRow("every other byte") << 99 << 0x01 << 2 << 1;
    QTest::newRow("runs of 3 in 7, crossing words") << 200 << 0x80 << 7 << 3;
    QTest::newRow("runs of 9 in 13") << 300 << 0x10 << 13 << 9;
    QTest::newRow("runs longer than a step of 32") << 500 << 0x7F << 71 << 40;
    QTest::newRow("one equal byte in 33") << 400 << 0x01 << 33 << 32;
    QTest::newRow("shorter than a word") << 5 << 0x80 << 2 << 1;
}

void TestDifferingRuns::runsAreThoseOfEachByte()
{
    QFETCH(int, size);
    QFETCH(int, flip);
    QFETCH(int, period);
    QFETCH(int, changed);
    // Every phase of the pattern against the words, so each run starts and ends at each place.
    for (int phase = 0; phase < 32; ++phase) {
        std::vector<std::uint8_t> a(static_cast<std::size_t>(size));
        for (int i = 0; i < size; ++i)
            a[std::size_t(i)] = std::uint8_t(i * 37 + 11);
        std::vector<std::uint8_t> b = a;
        for (int i = 0; i < size; ++i)
            if ((i + phase) % period < changed)
                b[std::size_t(i)] ^= std::uint8_t(flip);
        QCOMPARE(Found(a, b, 0), Expected(a, b));
    }
}

void TestDifferingRuns::offsetsCountFromTheBase()
{
    const std::vector<std::uint8_t> a(40, 0);
    std::vector<std::uint8_t> b = a;
    b[3] = b[4] = b[39] = 1;
    QCOMPARE(Found(a, b, 1000), (Runs{{1003, 2}, {1039, 1}}));
}

QTEST_APPLESS_MAIN(TestDifferingRuns)
#include "tst_differingruns.moc"
