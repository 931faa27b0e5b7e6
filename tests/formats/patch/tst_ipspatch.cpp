// IPS: patches written byte by byte here, read and applied by IpsPatch; patches made by IpsWriter
// for seeded random edits, read back and applied by a small reader of this test's own.

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <QtTest>

#include "formats/patch/IpsPatch.h"
#include "formats/patch/IpsWriter.h"
#include "formats/patch/PatchError.h"

using Bytes = std::vector<std::uint8_t>;
// Checks IpsPatch and IpsWriter against each other and against code that shares nothing with them.
// IpsBytes spells out patches as chained calls, which give both the input for IpsPatch and the
// exact bytes expected from IpsWriter. ReferenceApply reads the writer's patches without IpsPatch,
// so an error common to both classes cannot hide, and OneRecordPerRun gives a size the writer may
// not exceed. Offset 0x454F46 comes up throughout, because a record that starts there reads as the
// end marker.
Q_DECLARE_METATYPE(Bytes)
Q_DECLARE_METATYPE(std::vector<zunk::ByteRange>)

namespace {

// The bytes 45 4F 46 are the letters "EOF". A reader looks for the marker where the next record's
// offset would be, so no record may start at this offset, though one may run across it.
constexpr std::uint32_t kEofOffset = 0x454F46;

// Builds a patch from its parts, as the format lays them out.
class IpsBytes {
public:
    // Every patch starts with the header; a row that wants another one cuts these five bytes off
    // first.
    IpsBytes() { Text("PATCH"); }
    IpsBytes& Text(const char* text)
    {
        for (; *text; ++text)
            m_bytes.push_back(std::uint8_t(*text));
        return *this;
    }
    IpsBytes& Raw(std::initializer_list<int> bytes)
    {
        for (int b : bytes)
            m_bytes.push_back(std::uint8_t(b));
        return *this;
    }
    // Numbers are stored high byte first: 0x454F46 goes out as 45 4F 46.
    IpsBytes& U24(std::uint32_t v) { return Raw({int(v >> 16 & 0xFF), int(v >> 8 & 0xFF), int(v & 0xFF)}); }
    IpsBytes& U16(std::uint32_t v) { return Raw({int(v >> 8 & 0xFF), int(v & 0xFF)}); }
    IpsBytes& Record(std::uint32_t offset, std::initializer_list<int> data)
    {
        // The size comes from the data, which must not be empty: a size of 0 is how a run is
        // marked.
        U24(offset).U16(std::uint32_t(data.size()));
        return Raw(data);
    }
    IpsBytes& Run(std::uint32_t offset, std::uint32_t length, int value)
    {
        // Size 0, then the real length and the one value to repeat: eight bytes in all, whatever
        // the length.
        return U24(offset).U16(0).U16(length).Raw({value});
    }
    // Does not close the builder. A U24 added after it is the truncation size, and other bytes are
    // the junk some rows want.
    IpsBytes& End() { return Text("EOF"); }
    IpsBytes& Cut(std::size_t bytes)
    {
        // At most as many bytes as there are; more would wrap the size.
        m_bytes.resize(m_bytes.size() - bytes);
        return *this;
    }
    // Lets a finished chain stand as Bytes. The rows still write Bytes(...) around it, because <<
    // takes the type it is given, and that has to match the column's.
    operator Bytes() const { return m_bytes; }

private:
    Bytes m_bytes;
};

struct Record {
    std::uint32_t offset;
    std::uint32_t length;
    bool rle;
};

// This test's own reading of a patch: every record, and the truncation size. Asserts on anything
// malformed, since it only reads what IpsWriter made.
struct Reading {
    // In the order of the patch, with a run's real length rather than the 0 in its size field.
    std::vector<Record> records;
    // Empty when the patch ends at its marker, which differs from a truncation to 0.
    std::optional<std::uint32_t> truncation;
    Bytes result;
};

Reading ReferenceApply(const Bytes& patch, Bytes file)
{
    Reading reading;
    // at() throws past the end instead of reading there, and the widening to 32 bits keeps the
    // shifts below unsigned.
    auto at = [&patch](std::size_t i) { return std::uint32_t(patch.at(i)); };
    std::size_t i = 5;
    // Starts past the five header bytes. The marker is looked for only between records, so the
    // letters "EOF" inside a record's data do not end the loop.
    while (!(at(i) == 'E' && at(i + 1) == 'O' && at(i + 2) == 'F')) {
        const std::uint32_t offset = at(i) << 16 | at(i + 1) << 8 | at(i + 2);
        std::uint32_t size = at(i + 3) << 8 | at(i + 4);
        i += 5;
        const bool rle = size == 0;
        if (rle) {
            size = at(i) << 8 | at(i + 1);
            i += 2;
        }
        // A record may end past the file; the gap before it is filled with zeros. Records are
        // applied in order, so a later one overwrites an earlier one.
        if (file.size() < offset + size)
            file.resize(offset + size, 0);
        // A run has one value byte, so i stays on it while the file position moves. Afterwards i
        // steps over that one byte, or over all the data of a plain record.
        for (std::uint32_t k = 0; k < size; ++k)
            file[offset + k] = std::uint8_t(rle ? at(i) : at(i + k));
        i += rle ? 1 : size;
        reading.records.push_back({offset, size, rle});
    }
    i += 3;
    // Exactly three bytes after the marker are the truncation size. Otherwise the patch must end
    // here.
    if (i + 3 == patch.size()) {
        reading.truncation = at(i) << 16 | at(i + 1) << 8 | at(i + 2);
        file.resize(*reading.truncation);
    } else {
        Q_ASSERT(i == patch.size());
    }
    reading.result = std::move(file);
    return reading;
}

// The size of the plainest patch: one record for each run of changed bytes (split every 0xFFFF
// bytes), and the truncation size when the target is shorter.
std::size_t OneRecordPerRun(const Bytes& source, const Bytes& target)
{
    // Five bytes of header and three of end marker.
    std::size_t size = 8;
    for (std::size_t i = 0; i < target.size();) {
        if (i < source.size() && source[i] == target[i]) {
            ++i;
            continue;
        }
        std::size_t end = i;
        // Bytes past the end of the source count as changed, so a grown tail is part of a run.
        while (end < target.size() && (end >= source.size() || source[end] != target[end]))
            ++end;
        const std::size_t length = end - i;
        // Five bytes of offset and size for each record, rounded up: a run of 70000 bytes needs
        // two records and takes 70010 bytes.
        size += length + 5 * ((length + 0xFFFE) / 0xFFFF);
        i = end;
    }
    return size + (target.size() < source.size() ? 3 : 0);
}

// The generator is passed by reference, so a second call carries on the sequence instead of
// repeating it.
Bytes Random(std::size_t size, std::mt19937& rng)
{
    Bytes bytes(size);
    for (auto& b : bytes)
        b = std::uint8_t(rng());
    return bytes;
}

} // namespace

class TestIpsPatch : public QObject {
    Q_OBJECT

private slots:
    void appliesHandWrittenPatches_data()
    {
        QTest::addColumn<Bytes>("source");
        QTest::addColumn<Bytes>("patch");
        QTest::addColumn<Bytes>("expected");
        const Bytes eight(8, 0);
        QTest::newRow("no records") << eight << Bytes(IpsBytes().End()) << eight;
        QTest::newRow("bytes") << eight << Bytes(IpsBytes().Record(2, {0xAA, 0xBB, 0xCC}).End())
                               << Bytes{0, 0, 0xAA, 0xBB, 0xCC, 0, 0, 0};
        QTest::newRow("run of one value")
            << eight << Bytes(IpsBytes().Run(1, 4, 0x7F).End()) << Bytes{0, 0x7F, 0x7F, 0x7F, 0x7F, 0, 0, 0};
        QTest::newRow("later record wins")
            << eight << Bytes(IpsBytes().Run(0, 4, 1).Record(2, {9}).End()) << Bytes{1, 1, 9, 1, 0, 0, 0, 0};
        // Two bytes are there and the record lands at 4, so bytes 2 and 3 have to appear as zeros.
        QTest::newRow("grows the file with zeros")
            << Bytes{5, 5} << Bytes(IpsBytes().Record(4, {7}).End()) << Bytes{5, 5, 0, 0, 7};
        QTest::newRow("truncation") << Bytes{1, 2, 3, 4, 5, 6} << Bytes(IpsBytes().End().U24(3)) << Bytes{1, 2, 3};
        // The record is applied first and reaches byte 4; the cut to two bytes then keeps only its
        // first byte.
        QTest::newRow("record then truncation")
            << Bytes{1, 2, 3, 4, 5, 6} << Bytes(IpsBytes().Record(1, {8, 8, 8, 8}).End().U24(2)) << Bytes{1, 8};
        QTest::newRow("truncation to nothing") << Bytes{1, 2} << Bytes(IpsBytes().End().U24(0)) << Bytes{};
        // A record just before the offset that reads as "EOF" may run across it.
        Bytes large(kEofOffset + 4, 0);
        Bytes patched = large;
        patched[kEofOffset - 1] = 1;
        patched[kEofOffset] = 2;
        patched[kEofOffset + 1] = 3;
        QTest::newRow("record across 0x454F46")
            << large << Bytes(IpsBytes().Record(kEofOffset - 1, {1, 2, 3}).End()) << patched;
    }

    void appliesHandWrittenPatches()
    {
        QFETCH(Bytes, source);
        QFETCH(Bytes, patch);
        QFETCH(Bytes, expected);
        const zunk::IpsPatch ips = zunk::IpsPatch::Parse(patch);
        QCOMPARE(ips.Apply(source), expected);
    }

    void reportsRecordsAndReach()
    {
        // The third record touches the first from behind, so 0x10 to 0x12 join although a run
        // stands between them in the patch. The run ends at 0x20 + 0x100 = 0x120. Neither that
        // size nor the ranges are cut by the truncation to 0x30, which is reported on its own.
        const Bytes patch = IpsBytes().Record(0x10, {1, 2}).Run(0x20, 0x100, 3).Record(0x12, {4}).End().U24(0x30);
        const zunk::IpsPatch ips = zunk::IpsPatch::Parse(patch);
        QCOMPARE(ips.RecordCount(), std::size_t(3));
        QCOMPARE(ips.RunCount(), std::size_t(1));
        QCOMPARE(ips.ReachedSize(), std::uint64_t(0x120));
        QCOMPARE(ips.TruncatedSize(), std::optional<std::uint32_t>(0x30));
        const std::vector<zunk::ByteRange> expected = {{0x10, 3}, {0x20, 0x100}};
        QCOMPARE(ips.WrittenRanges(), expected);
    }

    // The bytes written, joined into runs, where the joining can go wrong: records out of
    // order and overlapping, at the edges of 64-bit words and of whole 1 KiB blocks, as far
    // as a record can reach.
    void joinsWrittenRanges_data()
    {
        using Ranges = std::vector<zunk::ByteRange>;
        QTest::addColumn<Bytes>("patch");
        QTest::addColumn<Ranges>("expected");
        QTest::newRow("no records") << Bytes(IpsBytes().End()) << Ranges{};
        QTest::newRow("out of order, overlapping, touching") << Bytes(
            IpsBytes().Record(0x20, {1, 1, 1, 1}).Record(0x10, {1, 1, 1}).Run(0x22, 8, 1).Record(0x13, {1, 1}).End())
                                                             << Ranges{{0x10, 5}, {0x20, 10}};
        // 60 to 67 crosses the word edge at 64, 120 to 127 stops right at the one at 128, and 192
        // to 255 fills one word exactly.
        QTest::newRow("across a word, up to one")
            << Bytes(IpsBytes().Run(60, 8, 1).Run(120, 8, 1).Run(192, 64, 1).End())
            << Ranges{{60, 8}, {120, 8}, {192, 64}};
        // The run ends at 5999, the record at 6000 extends it by one, and the run at 2048 lies
        // wholly inside: 5001 bytes.
        QTest::newRow("whole blocks and parts of blocks")
            << Bytes(IpsBytes().Run(1000, 5000, 1).Record(6000, {1}).Run(2048, 100, 1).End()) << Ranges{{1000, 5001}};
        // The blocks come in reverse order and meet at 1024. Byte 2048 stays unwritten, so 2049
        // must not be joined to them.
        QTest::newRow("blocks touching, then a gap of one byte")
            << Bytes(IpsBytes().Run(1024, 1024, 1).Run(0, 1024, 1).Run(2049, 1, 1).End())
            << Ranges{{0, 2048}, {2049, 1}};
        // 1023 is next to the block at 1024 and joins it, giving 1025 bytes, while 1019 and 1021
        // stay alone.
        QTest::newRow("every other byte up to a block")
            << Bytes(IpsBytes().Record(1019, {1}).Record(1021, {1}).Record(1023, {1}).Run(1024, 1024, 1).End())
            << Ranges{{1019, 1}, {1021, 1}, {1023, 1025}};
        // The largest offset three bytes hold with the longest run two bytes hold: the last byte
        // written is 0x100FFFD, past 16 MiB.
        QTest::newRow("as far as a record reaches")
            << Bytes(IpsBytes().Run(0xFFFFFF, 0xFFFF, 1).Record(0, {1}).End()) << Ranges{{0, 1}, {0xFFFFFF, 0xFFFF}};
    }

    void joinsWrittenRanges()
    {
        using Ranges = std::vector<zunk::ByteRange>;
        QFETCH(Bytes, patch);
        QFETCH(Ranges, expected);
        QCOMPARE(zunk::IpsPatch::Parse(patch).WrittenRanges(), expected);
    }

    void refusesDamagedPatches_data()
    {
        QTest::addColumn<Bytes>("patch");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << Bytes{} << "does not start with \"PATCH\"";
        QTest::newRow("other header") << Bytes(IpsBytes().Cut(5).Text("PATCX").End())
                                      << "does not start with \"PATCH\"";
        QTest::newRow("header only") << Bytes(IpsBytes()) << "without its \"EOF\" marker";
        QTest::newRow("no EOF after a record") << Bytes(IpsBytes().Record(1, {2})) << "without its \"EOF\" marker";
        // Records are counted from 1, and the first one follows the five header bytes.
        QTest::newRow("cut in a record's offset") << Bytes(IpsBytes().Raw({0, 0})) << "record 1 at byte 0x5";
        QTest::newRow("cut in a record's size")
            << Bytes(IpsBytes().U24(1).Raw({0})) << "inside the record's offset and size";
        QTest::newRow("cut in the data") << Bytes(IpsBytes().U24(1).U16(4).Raw({1, 2}))
                                         << "run past the end of the patch";
        // The size asks for 65535 bytes where only four remain, the marker included; the marker
        // must not be found by searching ahead.
        QTest::newRow("record past the end")
            << Bytes(IpsBytes().U24(1).U16(0xFFFF).Raw({1}).End()) << "run past the end of the patch";
        QTest::newRow("cut in a run") << Bytes(IpsBytes().U24(1).U16(0).U16(3)) << "inside the run's length and value";
        QTest::newRow("run of length 0") << Bytes(IpsBytes().Run(1, 0, 9).End()) << "a run of length 0";
        // The first record takes six bytes from 5 on, so the second starts at 11, which is 0xB.
        QTest::newRow("second record cut")
            << Bytes(IpsBytes().Record(1, {2}).U24(5).U16(2).Raw({1})) << "record 2 at byte 0xB";
        // Three bytes would be a truncation size, so the rows here use two and four.
        QTest::newRow("junk after EOF") << Bytes(IpsBytes().End().Raw({1, 2})) << "2 bytes follow the \"EOF\"";
        QTest::newRow("too much after EOF")
            << Bytes(IpsBytes().End().Raw({1, 2, 3, 4})) << "4 bytes follow the \"EOF\"";
    }

    void refusesDamagedPatches()
    {
        QFETCH(Bytes, patch);
        QFETCH(QString, message);
        try {
            zunk::IpsPatch::Parse(patch);
            // Reached only when Parse returns, so accepting the patch fails the row.
            QFAIL("a damaged patch was accepted");
        } catch (const zunk::PatchError& e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(message), e.what());
        }
    }

    void refusesTruncationPastTheResult()
    {
        // Parse has to accept this, since only Apply knows the file's size: here 4 bytes, which
        // cannot be cut to 10.
        const zunk::IpsPatch ips = zunk::IpsPatch::Parse(Bytes(IpsBytes().End().U24(10)));
        QVERIFY_THROWS_EXCEPTION(zunk::PatchError, ips.Apply(Bytes(4, 0)));
    }

    // Each kind of edit that decides how the writer lays out its records, at a size where the
    // choice is known exactly.
    void writesTheSmallestLayout_data()
    {
        QTest::addColumn<Bytes>("source");
        QTest::addColumn<Bytes>("target");
        QTest::addColumn<Bytes>("expected");
        Bytes zeros(64, 0);
        Bytes t = zeros;
        QTest::newRow("equal files") << zeros << zeros << Bytes(IpsBytes().End());
        t[10] = 1;
        QTest::newRow("one byte") << zeros << t << Bytes(IpsBytes().Record(10, {1}).End());
        t[12] = 2;
        // One record takes 5 + 3 = 8 bytes with the unchanged byte inside; two records would take
        // 12.
        QTest::newRow("gap of one joined") << zeros << t << Bytes(IpsBytes().Record(10, {1, 0, 2}).End());
        t = zeros;
        t[10] = 1;
        t[30] = 2;
        // Joining across the 19 unchanged bytes would take 5 + 21 = 26 bytes, against 12 for two
        // records.
        QTest::newRow("far apart: two records")
            << zeros << t << Bytes(IpsBytes().Record(10, {1}).Record(30, {2}).End());
        t = zeros;
        for (int i = 5; i < 25; ++i)
            t[std::size_t(i)] = 0x33;
        // A run takes 8 bytes, the same 20 values as data 25.
        QTest::newRow("run") << zeros << t << Bytes(IpsBytes().Run(5, 20, 0x33).End());
        t = zeros;
        for (int i = 0; i < 3; ++i)
            t[std::size_t(i)] = 0x33;
        // At three bytes both forms take 8, and the plain record is the one expected.
        QTest::newRow("short run as bytes") << zeros << t << Bytes(IpsBytes().Record(0, {0x33, 0x33, 0x33}).End());
        QTest::newRow("shorter target") << zeros << Bytes(zeros.begin(), zeros.begin() + 20)
                                        << Bytes(IpsBytes().End().U24(20));
        Bytes longer = zeros;
        longer.push_back(4);
        QTest::newRow("longer target") << zeros << longer << Bytes(IpsBytes().Record(64, {4}).End());
        // A change at 0x454F46 alone: the record starts one byte earlier.
        Bytes large(kEofOffset + 8, 0);
        Bytes atEof = large;
        atEof[kEofOffset] = 9;
        // The byte before is unchanged, but rewriting it as 0 moves the record's start off the
        // marker's value for one byte more.
        QTest::newRow("change at 0x454F46") << large << atEof << Bytes(IpsBytes().Record(kEofOffset - 1, {0, 9}).End());
        Bytes runAtEof = large;
        for (std::size_t i = kEofOffset; i < kEofOffset + 8; ++i)
            runAtEof[i] = 5;
        // The extra 0 means the record is no longer one value. Nine data bytes take 14; a short
        // record followed by a run from the next byte would take 7 + 8 = 15.
        QTest::newRow("run from 0x454F46")
            << large << runAtEof << Bytes(IpsBytes().Record(kEofOffset - 1, {0, 5, 5, 5, 5, 5, 5, 5, 5}).End());
    }

    void writesTheSmallestLayout()
    {
        QFETCH(Bytes, source);
        QFETCH(Bytes, target);
        QFETCH(Bytes, expected);
        // The exact bytes fix the layout, and the separate reader then shows that this layout
        // really gives the target.
        const Bytes patch = zunk::IpsWriter::Create(source, target);
        QCOMPARE(patch, expected);
        QCOMPARE(ReferenceApply(patch, source).result, target);
    }

    void roundTripsRandomEdits_data()
    {
        QTest::addColumn<int>("seed");
        QTest::addColumn<int>("sourceSize");
        QTest::addColumn<int>("targetSize");
        QTest::addColumn<int>("edits");
        QTest::addColumn<int>("maxEditLength");
        QTest::newRow("scattered bytes") << 1 << 65536 << 65536 << 200 << 1;
        QTest::newRow("short runs") << 2 << 65536 << 65536 << 60 << 40;
        // Edits of up to 150000 bytes do not fit one record's 16-bit length, so the writer has to
        // split them.
        QTest::newRow("long runs past 64 KiB") << 3 << 300000 << 300000 << 4 << 150000;
        QTest::newRow("grown") << 4 << 40000 << 50000 << 30 << 20;
        QTest::newRow("shrunk") << 5 << 50000 << 40000 << 30 << 20;
        QTest::newRow("from nothing") << 6 << 0 << 3000 << 5 << 10;
        QTest::newRow("around 0x454F46") << 7 << int(kEofOffset + 40000) << int(kEofOffset + 40000) << 400 << 64;
    }

    void roundTripsRandomEdits()
    {
        QFETCH(int, seed);
        QFETCH(int, sourceSize);
        QFETCH(int, targetSize);
        QFETCH(int, edits);
        QFETCH(int, maxEditLength);
        std::mt19937 rng{std::uint32_t(seed)};
        const Bytes source = Random(std::size_t(sourceSize), rng);
        // The target keeps what it shares with the source and gets a random tail if it is longer.
        // It must not be empty, because positions are taken modulo its size.
        Bytes target(source.begin(), source.begin() + std::min(sourceSize, targetSize));
        const Bytes tail = Random(std::size_t(std::max(0, targetSize - sourceSize)), rng);
        target.insert(target.end(), tail.begin(), tail.end());
        const bool aroundEof = std::size_t(targetSize) > kEofOffset;
        for (int e = 0; e < edits; ++e) {
            // Near 0x454F46 when the file reaches it, anywhere otherwise.
            std::size_t at = aroundEof ? kEofOffset - 2000 + rng() % 4000 : rng() % target.size();
            // From 1 up to the row's maximum, cut at the end of the file so that an edit does not
            // change the target's size.
            const std::size_t length =
                std::min<std::size_t>(1 + rng() % std::uint32_t(maxEditLength), target.size() - at);
            // About half the edits repeat one value, which suits runs, and the rest are random
            // bytes, which suit plain records.
            const bool run = rng() % 2 == 0;
            const std::uint8_t value = std::uint8_t(rng());
            for (std::size_t k = 0; k < length; ++k)
                target[at + k] = run ? value : std::uint8_t(rng());
        }
        const Bytes patch = zunk::IpsWriter::Create(source, target);
        const Reading reading = ReferenceApply(patch, source);
        QVERIFY(reading.result == target);
        for (const Record& r : reading.records) {
            // Such a record would be taken for the end marker, and everything after it would be
            // lost or refused.
            QVERIFY2(r.offset != kEofOffset, "a record starts at the offset that reads as EOF");
            QVERIFY(r.length > 0);
        }
        QCOMPARE(reading.truncation.has_value(), targetSize < sourceSize);
        QVERIFY2(patch.size() <= OneRecordPerRun(source, target),
                 qPrintable(QStringLiteral("%1 bytes, one record per run takes %2")
                                .arg(patch.size())
                                .arg(OneRecordPerRun(source, target))));
        // IpsPatch reads the same patch last, so a failure only here points to the reader and not
        // the writer.
        QVERIFY(zunk::IpsPatch::Parse(patch).Apply(source) == target);
    }

    void refusesFilesOver16MiB_data()
    {
        QTest::addColumn<int>("sourceSize");
        QTest::addColumn<int>("targetSize");
        // The + binds tighter than the <<, so the row gets 16777217 and then 100. Each row puts
        // just one of the two files over the limit.
        QTest::newRow("original") << (16 << 20) + 1 << 100;
        QTest::newRow("modified") << 100 << (16 << 20) + 1;
    }

    void refusesFilesOver16MiB()
    {
        QFETCH(int, sourceSize);
        QFETCH(int, targetSize);
        try {
            zunk::IpsWriter::Create(Bytes(std::size_t(sourceSize), 0), Bytes(std::size_t(targetSize), 1));
            QFAIL("a patch of a file over 16 MiB was made");
        } catch (const zunk::PatchError& e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains("16 MiB"), e.what());
        }
    }

    void writesUpTo16MiB()
    {
        Bytes source(16 << 20, 0);
        Bytes target = source;
        target.back() = 1;
        const Bytes patch = zunk::IpsWriter::Create(source, target);
        // The last byte of a 16 MiB file is at 0xFFFFFF, the largest offset three bytes can hold,
        // so this size must still work.
        QCOMPARE(patch, Bytes(IpsBytes().Record(0xFFFFFF, {1}).End()));
    }
};

// The slots need no application object. The moc include has to follow the class, which is declared
// in this .cpp file.
QTEST_APPLESS_MAIN(TestIpsPatch)
#include "tst_ipspatch.moc"
