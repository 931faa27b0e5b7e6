// What differs between two ROM files, found in one walk: the cells of each level asked for with
// their codes (the two nibbles of a byte are two cells), the part of a level only the longer file
// holds, and the ranges outside the levels; the same whether the files are read in blocks or lie
// in memory, and read once, in order, a block at a time.
#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include <QTest>

#include "formats/RomChange.h"
#include "level/LevelLayout.h"

using Bytes = std::vector<std::uint8_t>;
using Ranges = std::vector<zunk::ByteRange>;
using Changes = QList<QPair<qsizetype, int>>; // offset in the second file, its byte there
Q_DECLARE_METATYPE(Ranges)
Q_DECLARE_METATYPE(Changes)

namespace {

qsizetype At(int level, int byte)
{
    return qsizetype(zunk::LevelOffset(level) + byte);
}

// A file of `size` bytes: every cell of every level 1, everything else 0.
Bytes File(qsizetype size)
{
    Bytes bytes(std::size_t(size), 0);
    for (int level = 1; level <= zunk::kLevelCount; ++level)
        for (int byte = 0; byte < zunk::kPackedLevelSize && At(level, byte) < size; ++byte)
            bytes[std::size_t(At(level, byte))] = 0x11;
    return bytes;
}

// Bytes in memory read as a file is, each read remembered.
class Blocks final : public zunk::ByteSource {
public:
    explicit Blocks(const Bytes& bytes) : m_bytes(bytes) {}

    std::uint64_t Size() const override { return m_bytes.size(); }
    void Read(std::uint64_t offset, std::span<std::uint8_t> out) override
    {
        QVERIFY(offset + out.size() <= m_bytes.size());
        std::copy_n(m_bytes.begin() + std::ptrdiff_t(offset), out.size(), out.begin());
        reads.push_back({offset, out.size()});
    }

    Ranges reads;

private:
    const Bytes& m_bytes;
};

// A line for each level with something to say: where it lies, its cells ("row,column from>to")
// and the bytes only one file holds ("only 0x1234+5").
QStringList Summary(const zunk::RomChange& change)
{
    QStringList lines;
    for (const zunk::RomChange::LevelChange& level : change.Levels()) {
        if (level.inFirst && level.inSecond && level.cells.empty())
            continue;
        QString line = QStringLiteral("%1: %2")
                           .arg(level.level)
                           .arg(QLatin1String(level.inFirst ? (level.inSecond ? "both" : "first")
                                                            : (level.inSecond ? "second" : "neither")));
        for (const zunk::RomChange::Cell& c : level.cells)
            line += QStringLiteral(" %1,%2 %3>%4")
                        .arg(int(c.row))
                        .arg(int(c.column))
                        .arg(int(c.from), 0, 16)
                        .arg(int(c.to), 0, 16)
                        .toUpper();
        if (level.oneFileOnly.length > 0)
            line += QStringLiteral(" only 0x%1+%2").arg(level.oneFileOnly.offset, 0, 16).arg(level.oneFileOnly.length);
        lines << line;
    }
    return lines;
}

} // namespace

class TestRomChange : public QObject {
    Q_OBJECT

private slots:
    void findsTheChange_data();
    void findsTheChange();
};

void TestRomChange::findsTheChange_data()
{
    QTest::addColumn<qsizetype>("firstSize");
    QTest::addColumn<qsizetype>("secondSize"); // the second file is the first, cut or grown, then changed
    QTest::addColumn<Changes>("changes");
    QTest::addColumn<QList<int>>("levels"); // none: all 112
    QTest::addColumn<QStringList>("summary");
    QTest::addColumn<Ranges>("outside");

    const qsizetype full = At(zunk::kLevelCount, zunk::kPackedLevelSize) + 100;
    const auto tail = [](int level) { return std::uint64_t(At(level, zunk::kPackedLevelSize)); };
    QTest::newRow("equal") << full << full << Changes{} << QList<int>{} << QStringList{} << Ranges{};
    // The upper four bits are the even cell; row 0 column 1 is the lower nibble of byte 0.
    QTest::newRow("both nibbles of a byte") << full << full << Changes{{At(5, 0), 0xAB}} << QList<int>{}
                                            << QStringList{"5: both 0,0 1>A 0,1 1>B"} << Ranges{};
    QTest::newRow("one nibble each, in two groups")
        << full << full << Changes{{At(17, 0), 0x21}, {At(112, 335), 0x1F}} << QList<int>{}
        << QStringList{"17: both 0,0 1>2", "112: both 23,27 1>F"} << Ranges{};
    QTest::newRow("outside the levels only")
        << full << full << Changes{{3, 1}, {At(16, 336), 1}, {At(16, 337), 1}, {At(112, 336) + 5, 1}} << QList<int>{}
        << QStringList{} << Ranges{{3, 1}, {tail(16), 2}, {tail(112) + 5, 1}};
    QTest::newRow("the shorter file ends inside a level")
        << full << At(112, 100) << Changes{{At(112, 10), 0x12}} << QList<int>{}
        << QStringList{QStringLiteral("112: first 0,21 1>2 only 0x%1+236").arg(At(112, 100), 0, 16)}
        << Ranges{{tail(112), 100}};
    QTest::newRow("the longer file ends inside a level")
        << At(112, 100) << full << Changes{{At(112, 99), 0x10}} << QList<int>{}
        << QStringList{QStringLiteral("112: second 7,3 1>0 only 0x%1+236").arg(At(112, 100), 0, 16)}
        << Ranges{{tail(112), 100}};
    QTest::newRow("both end inside the same level")
        << At(50, 100) << At(50, 100) << Changes{{At(50, 10), 0x12}} << QList<int>{49, 50, 51}
        << QStringList{"50: neither 0,21 1>2", "51: neither"} << Ranges{};
    QTest::newRow("the shorter ends inside a level, the longer at its end")
        << At(50, 100) << At(51, 0) << Changes{} << QList<int>{50, 51}
        << QStringList{QStringLiteral("50: second only 0x%1+236").arg(At(50, 100), 0, 16), "51: neither"} << Ranges{};
    QTest::newRow("the levels in the order asked for")
        << full << full << Changes{{At(3, 1), 0x10}, {At(7, 2), 0x01}} << QList<int>{7, 3}
        << QStringList{"7: both 0,4 1>0", "3: both 0,3 1>0"} << Ranges{};
    QTest::newRow("several blocks, a run across the first one's end")
        << qsizetype(600000) << qsizetype(600100)
        << Changes{{At(1, 0), 0x31}, {262143, 1}, {262144, 1}, {524288, 1}, {600099, 7}} << QList<int>{1}
        << QStringList{"1: both 0,0 1>3"} << Ranges{{262143, 2}, {524288, 1}, {600000, 100}};
}

void TestRomChange::findsTheChange()
{
    QFETCH(qsizetype, firstSize);
    QFETCH(qsizetype, secondSize);
    QFETCH(Changes, changes);
    QFETCH(QList<int>, levels);
    QFETCH(QStringList, summary);
    QFETCH(Ranges, outside);

    const Bytes first = File(firstSize);
    Bytes second = File(secondSize);
    for (const auto& [offset, value] : changes)
        second[std::size_t(offset)] = std::uint8_t(value);
    const std::vector<int> chosen(levels.begin(), levels.end());
    const std::span<const int> asked = chosen.empty() ? zunk::RomChange::AllLevels() : std::span<const int>(chosen);

    Blocks a(first);
    Blocks b(second);
    const zunk::RomChange read = zunk::RomChange::Between(a, b, asked);
    const zunk::RomChange inMemory = zunk::RomChange::Between(first, second, asked);
    for (const zunk::RomChange* change : {&read, &inMemory}) {
        QCOMPARE(Summary(*change), summary);
        QCOMPARE(change->Outside().Listed(), outside);
        QCOMPARE(change->FirstSize(), std::uint64_t(firstSize));
        QCOMPARE(change->SecondSize(), std::uint64_t(secondSize));
        QCOMPARE(change->Levels().size(), asked.size());
    }
    // Each file once, in order, in blocks of 256 KiB: the bytes both hold.
    for (const Blocks* file : {&a, &b}) {
        std::uint64_t next = 0;
        for (const zunk::ByteRange& r : file->reads) {
            QCOMPARE(r.offset, next);
            QVERIFY(r.length <= 256 * 1024);
            next = r.End();
        }
        QCOMPARE(next, std::uint64_t(std::min(firstSize, secondSize)));
    }
}

QTEST_APPLESS_MAIN(TestRomChange)
#include "tst_romchange.moc"
