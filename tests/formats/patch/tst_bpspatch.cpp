// BPS: patches laid out here action by action, as the format defines them, read and applied by
// BpsPatch; damaged ones refused with the message that says what is wrong; patches made by
// BpsWriter for seeded edits applied back.

#include <cstdint>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <QtTest>
#include <zlib.h>

#include "formats/patch/BpsNumber.h"
#include "formats/patch/BpsPatch.h"
#include "formats/patch/BpsWriter.h"
#include "formats/patch/PatchError.h"

using Bytes = std::vector<std::uint8_t>;
// Holds BpsPatch and BpsWriter to exact bytes, sizes and messages. The table-driven slots take
// their rows from the _data slot of the same stem, and the Bytes columns in those rows need the
// metatype declared here. BpsBytes lays out a patch as a chain of calls and Finish seals it with
// matching checksums, so a malformed patch can get past the checksum to the check its row is aimed
// at. Message turns a refusal into text to compare. The round trips go the other way: BpsWriter
// makes a patch from edited random bytes, and BpsPatch must rebuild the target from it.
Q_DECLARE_METATYPE(Bytes)

namespace {

// crc32_z takes a size_t length, so the vector's size goes in without narrowing. Starting from 0
// gives the usual CRC-32; for no bytes the result is 0, which is what the empty target row carries
// as its checksum.
std::uint32_t Crc(const Bytes& bytes)
{
    return std::uint32_t(crc32_z(0, bytes.data(), bytes.size()));
}

// The terminating zero is left out, so Text("BPS1") is four bytes; a zero inside the text would
// end it early.
Bytes Text(const char* text)
{
    return Bytes(text, text + std::strlen(text));
}

// A patch built from its parts. Numbers are written here as the format defines them (seven bits a
// byte, low first, top bit on the last, minus one per continuation), not with the code under test.
class BpsBytes {
public:
    // The order is part of the format: the value goes into the low two bits of an action, so these
    // must stay 0 to 3 as listed.
    enum Kind { SourceRead, TargetRead, SourceCopy, TargetCopy };

    // The metadata's size as given, or a claimed one that may not match it.
    BpsBytes(std::uint64_t sourceSize, std::uint64_t targetSize, const Bytes& metadata = {},
             std::optional<std::uint64_t> claimedMetadataSize = {})
    {
        // The order is fixed: magic, source size, target size, metadata size, metadata. Sizes
        // below 128 take one byte each, so without metadata the first action sits at byte 4 + 3 =
        // 7, the position one of the refusal messages quotes.
        Raw(Text("BPS1"));
        Number(sourceSize).Number(targetSize).Number(claimedMetadataSize.value_or(metadata.size())).Raw(metadata);
    }
    BpsBytes& Raw(const Bytes& bytes)
    {
        m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
        return *this;
    }
    BpsBytes& Number(std::uint64_t value)
    {
        // 128 has low bits 0 and leaves 1, so 0x00 goes out, the decrement makes it 0, and the
        // last byte is 0x80. Without the decrement 0x00 0x80 would be a second way to write 0. It
        // cannot wrap, since it runs only when something is left.
        for (;;) {
            const std::uint8_t low = value & 0x7F;
            value >>= 7;
            if (value == 0) {
                m_bytes.push_back(0x80 | low);
                return *this;
            }
            m_bytes.push_back(low);
            --value;
        }
    }
    BpsBytes& Action(Kind kind, std::uint64_t length)
    {
        // The length is stored less one, above the two bits of the kind: Read(4) is 3 << 2 | 0 =
        // 12, written as 0x8C. A length of 0 would wrap to a huge number, so callers pass at least
        // 1.
        return Number((length - 1) << 2 | static_cast<std::uint64_t>(kind));
    }
    BpsBytes& Read(std::uint64_t length) { return Action(SourceRead, length); }
    // The length comes from the data, so the two agree and the data must not be empty. A row that
    // wants them to disagree calls Action and Raw itself.
    BpsBytes& Data(const Bytes& bytes) { return Action(TargetRead, bytes.size()).Raw(bytes); }
    // A copy with its offset moved by `delta` from where the last copy of its kind ended.
    BpsBytes& Copy(Kind kind, std::uint64_t length, std::int64_t delta)
    {
        Action(kind, length);
        // The sign is the lowest bit and the distance sits above it: 5 is written as 10, and -7 as
        // 15.
        return Number(delta < 0 ? std::uint64_t(-delta) << 1 | 1 : std::uint64_t(delta) << 1);
    }
    // The three checksums; the patch's own covers everything before it.
    Bytes Finish(std::uint32_t sourceCrc, std::uint32_t targetCrc) const
    {
        // The checksums go on a copy, low byte first: 0x12345678 becomes 78 56 34 12.
        Bytes out = m_bytes;
        for (std::uint32_t crc : {sourceCrc, targetCrc}) {
            for (int s = 0; s < 32; s += 8)
                out.push_back(std::uint8_t(crc >> s));
        }
        // Taken only once the source and target checksums are in place, because it covers them
        // too. Computed any earlier it would not match, and the patch would be refused as damaged
        // before its actions mattered.
        const std::uint32_t own = Crc(out);
        for (int s = 0; s < 32; s += 8)
            out.push_back(std::uint8_t(own >> s));
        return out;
    }
    Bytes Finish(const Bytes& source, const Bytes& target) const { return Finish(Crc(source), Crc(target)); }

private:
    Bytes m_bytes;
};

// Eight different letters, so a copy from a wrong offset shows in the result.
const Bytes kSource = Text("ABCDEFGH");

// Parse and Apply share one try, so a refusal by either gives its text. Any other exception type
// passes through instead of counting as a refusal, and "(accepted)" stands for no refusal at all.
std::string Message(const Bytes& patch, const Bytes& source)
{
    try {
        zunk::BpsPatch::Parse(patch).Apply(source);
    } catch (const zunk::PatchError& e) {
        return e.what();
    }
    return "(accepted)";
}

} // namespace

// Qt Test calls a _data slot once, then the slot of the same name for each row. The class has no
// fields, so rows and slots do not depend on one another's order.
class TestBpsPatch : public QObject {
    Q_OBJECT

private slots:
    void readsAndWritesNumbers_data()
    {
        QTest::addColumn<quint64>("value");
        QTest::addColumn<Bytes>("encoded");
        // The rows sit where the length changes: 127 is the last value of one byte, and 16511 =
        // 127 + 128 * 128 the last of two.
        QTest::newRow("0") << quint64(0) << Bytes{0x80};
        QTest::newRow("127") << quint64(127) << Bytes{0xFF};
        QTest::newRow("128") << quint64(128) << Bytes{0x00, 0x80};
        QTest::newRow("129") << quint64(129) << Bytes{0x01, 0x80};
        QTest::newRow("16511") << quint64(16511) << Bytes{0x7F, 0xFF};
        QTest::newRow("16512") << quint64(16512) << Bytes{0x00, 0x00, 0x80};
        // 2^32 gives 0x00 and leaves 2^25, less one 0x1FFFFFF. That gives 0x7F and leaves 0x3FFFF,
        // less one 0x3FFFE. The next two steps give 0x7E each, and 14 remains for the last byte,
        // 0x8E.
        QTest::newRow("2^32") << quint64(1ull << 32) << Bytes{0x00, 0x7F, 0x7E, 0x7E, 0x8E};
        QTest::newRow("2^56 - 1") << quint64((1ull << 56) - 1) << Bytes{0x7F, 0x7E, 0x7E, 0x7E, 0x7E, 0x7E, 0x7E, 0xFE};
    }

    void readsAndWritesNumbers()
    {
        QFETCH(quint64, value);
        QFETCH(Bytes, encoded);
        Bytes out;
        zunk::bps::PutNumber(out, value);
        QCOMPARE(out, encoded);
        QCOMPARE(zunk::bps::NumberSize(value), encoded.size());
        std::size_t at = 0;
        std::uint64_t read = 0;
        QVERIFY(zunk::bps::GetNumber(encoded, at, read));
        QCOMPARE(read, std::uint64_t(value));
        // The position must end just past the number, since whatever is read next starts there.
        QCOMPARE(at, encoded.size());
        // Cut short, the number cannot be read.
        at = 0;
        // Dropping the last byte drops the one with the top bit set, so the reader runs out while
        // still expecting more. For 0 this leaves an empty span.
        QVERIFY(!zunk::bps::GetNumber(std::span(encoded).first(encoded.size() - 1), at, read));
    }

    void appliesHandWrittenPatches_data()
    {
        QTest::addColumn<Bytes>("patch");
        QTest::addColumn<Bytes>("expected");
        const Bytes same = kSource;
        QTest::newRow("SourceRead") << BpsBytes(8, 8).Read(8).Finish(kSource, same) << same;
        const Bytes data = Text("xyz");
        QTest::newRow("TargetRead") << BpsBytes(8, 3).Data(data).Finish(kSource, data) << data;
        const Bytes empty;
        QTest::newRow("empty target") << BpsBytes(8, 0).Finish(kSource, empty) << empty;
        // Copies move their own offset: forward, back past where they started, and across.
        const Bytes copies = Text("FGHBCDA");
        // Offset 5 gives FGH and ends at 8; -7 moves it to 1 for BCD, ending at 4; -4 moves it to
        // 0 for A.
        QTest::newRow("SourceCopy forward and back") << BpsBytes(8, 7)
                                                            .Copy(BpsBytes::SourceCopy, 3, 5)
                                                            .Copy(BpsBytes::SourceCopy, 3, -7)
                                                            .Copy(BpsBytes::SourceCopy, 1, -4)
                                                            .Finish(kSource, copies)
                                                     << copies;
        // A target copy that overlaps what it writes repeats a pattern.
        const Bytes pattern = Text("xyxyxyx");
        // Only two bytes exist when the copy of five starts at 0, so from its third byte on it
        // reads what it has just written. The copy has to go byte by byte from the front; a block
        // move would not repeat the pattern.
        QTest::newRow("TargetCopy overlapping")
            << BpsBytes(8, 7).Data(Text("xy")).Copy(BpsBytes::TargetCopy, 5, 0).Finish(kSource, pattern) << pattern;
        const Bytes mixed = Text("ABCDq!ABqq!A");
        // Source and target copies keep separate offsets. After ABCDq!AB the first target copy
        // takes the q at 4 and ends at 5; -1 moves back to 4, and three bytes from there are q, !
        // and the A at 6.
        QTest::newRow("all four") << BpsBytes(8, 12)
                                         .Read(4)
                                         .Data(Text("q!"))
                                         .Copy(BpsBytes::SourceCopy, 2, 0)
                                         .Copy(BpsBytes::TargetCopy, 1, 4)
                                         .Copy(BpsBytes::TargetCopy, 3, -1)
                                         .Finish(kSource, mixed)
                                  << mixed;
        const Bytes withMetadata = Text("ABCDEFGH");
        QTest::newRow("metadata skipped")
            << BpsBytes(8, 8, Text("<m/>")).Read(8).Finish(kSource, withMetadata) << withMetadata;
        const Bytes longer = Text("ABCDEFGHIJ");
        QTest::newRow("grows") << BpsBytes(8, 10).Read(8).Data(Text("IJ")).Finish(kSource, longer) << longer;
    }

    void appliesHandWrittenPatches()
    {
        QFETCH(Bytes, patch);
        QFETCH(Bytes, expected);
        const zunk::BpsPatch bps = zunk::BpsPatch::Parse(patch);
        QCOMPARE(bps.Apply(kSource), expected);
        QCOMPARE(bps.SourceSize(), std::uint64_t(kSource.size()));
        QCOMPARE(bps.TargetSize(), std::uint64_t(expected.size()));
        QCOMPARE(bps.SourceCrc(), Crc(kSource));
        QCOMPARE(bps.TargetCrc(), Crc(expected));
    }

    void reportsActionsAndWrittenBytes()
    {
        const Bytes target = Text("ABCDq!ABqq!A");
        const zunk::BpsPatch bps = zunk::BpsPatch::Parse(BpsBytes(8, 12, Text("hi"))
                                                             .Read(4)
                                                             .Data(Text("q!"))
                                                             .Copy(BpsBytes::SourceCopy, 2, 0)
                                                             .Copy(BpsBytes::TargetCopy, 1, 4)
                                                             .Copy(BpsBytes::TargetCopy, 3, -1)
                                                             .Finish(kSource, target));
        // In the order of Kind: one SourceRead, one TargetRead, one SourceCopy, two TargetCopy.
        const std::array<std::size_t, 4> counts = {1, 1, 1, 2};
        QCOMPARE(bps.ActionCounts(), counts);
        QCOMPARE(bps.Metadata(), std::string("hi"));
        // SourceRead keeps bytes in place; everything else writes them.
        const std::vector<zunk::ByteRange> written = {{4, 8}};
        // Offset and length: the last four actions fill bytes 4 to 11 and join into one range. The
        // source copy counts as a change here, because it puts source bytes 0 and 1 at 6 and 7.
        QCOMPARE(bps.WrittenRanges(), written);
        // A copy from the same place of the source is no change either.
        const zunk::BpsPatch inPlace = zunk::BpsPatch::Parse(BpsBytes(8, 8)
                                                                 .Copy(BpsBytes::SourceCopy, 3, 0)
                                                                 .Data(Text("zz"))
                                                                 .Copy(BpsBytes::SourceCopy, 3, 2)
                                                                 .Finish(kSource, Text("ABCzzFGH")));
        // The first copy ends at source offset 3, and 2 more makes 5, which is also where the
        // output stands after "zz". Only the two data bytes are left as changed.
        const std::vector<zunk::ByteRange> changed = {{3, 2}};
        QCOMPARE(inPlace.WrittenRanges(), changed);
    }

    void refusesBadPatches_data()
    {
        QTest::addColumn<Bytes>("patch");
        QTest::addColumn<Bytes>("source");
        QTest::addColumn<QString>("message");
        // A valid patch that the next rows damage, or apply to the wrong source, in one way each.
        const Bytes good = BpsBytes(8, 8).Read(4).Data(Text("wxyz")).Finish(kSource, Text("ABCDwxyz"));
        QTest::newRow("empty") << Bytes{} << kSource << "does not start with \"BPS1\"";
        QTest::newRow("IPS header") << Text("PATCHEOF") << kSource << "does not start with \"BPS1\"";
        Bytes otherMagic = good;
        otherMagic[3] = '2';
        QTest::newRow("BPS2") << otherMagic << kSource << "does not start with \"BPS1\"";
        QTest::newRow("header only") << Text("BPS1") << kSource << "is it cut short?";
        QTest::newRow("cut short") << Bytes(good.begin(), good.end() - 1) << kSource
                                   << "the patch file is damaged (its checksum does not match)";
        Bytes flipped = good;
        // Byte 10 is the second data byte, after seven header bytes, two actions and the w. The
        // patch still parses as actions, so only the checksum can tell.
        flipped[10] ^= 0x20;
        QTest::newRow("a byte changed") << flipped << kSource
                                        << "the patch file is damaged (its checksum does not match)";
        // The same length as the right source, so the size check passes and the checksum has to
        // notice the last letter.
        QTest::newRow("other ROM") << good << Text("ABCDEFGX")
                                   << QString::asprintf("this patch is for a ROM with CRC32 %08X; ROM has %08X",
                                                        Crc(kSource), Crc(Text("ABCDEFGX")));
        QTest::newRow("ROM of another size") << good << Text("ABCDEFG") << "this patch is for a ROM of 8 bytes";
        QTest::newRow("wrong target checksum")
            << BpsBytes(8, 8).Read(4).Data(Text("wxyz")).Finish(Crc(kSource), 0x12345678) << kSource
            << "the result does not match the patch's target checksum; nothing was written (the result has CRC32";
        // The file itself is a few bytes long; the limit applies to the size it claims.
        QTest::newRow("target of gigabytes")
            << BpsBytes(8, 8ull << 30).Read(8).Finish(kSource, kSource) << kSource
            << "claims a target of 8589934592 bytes (8.0 GiB); files over 64 MiB are refused";
        QTest::newRow("source of gigabytes")
            << BpsBytes(3ull << 30, 8).Read(8).Finish(kSource, kSource) << kSource << "claims a source of";
        // The target is claimed as 10 bytes so that the read fits it, and only the 8 bytes of the
        // source are exceeded.
        QTest::newRow("SourceRead past the source") << BpsBytes(8, 10).Read(10).Finish(kSource, kSource) << kSource
                                                    << "SourceRead at byte 0x7: reads past the end of the source";
        QTest::newRow("action past the target")
            << BpsBytes(8, 4).Read(8).Finish(kSource, kSource) << kSource << "past the target's end";
        QTest::newRow("SourceCopy before the source")
            << BpsBytes(8, 2).Copy(BpsBytes::SourceCopy, 2, -1).Finish(kSource, kSource) << kSource
            << "copies from offset -1, outside the source";
        QTest::newRow("SourceCopy past the source")
            << BpsBytes(8, 4).Copy(BpsBytes::SourceCopy, 4, 6).Finish(kSource, kSource) << kSource
            << "copies from offset 6, outside the source";
        // Offset 2 is the first byte not yet written. Overlap is allowed only when the copy starts
        // on a byte that exists.
        QTest::newRow("TargetCopy of unwritten bytes")
            << BpsBytes(8, 4).Data(Text("ab")).Copy(BpsBytes::TargetCopy, 2, 2).Finish(kSource, kSource) << kSource
            << "copies from offset 2, outside the target written so far";
        QTest::newRow("TargetCopy first") << BpsBytes(8, 4).Copy(BpsBytes::TargetCopy, 4, 0).Finish(kSource, kSource)
                                          << kSource << "outside the target written so far";
        // Eight bytes are announced and two given. The twelve checksum bytes after them would be
        // enough to fill the gap, so the reader must stop where the actions end, not at the end of
        // the file.
        QTest::newRow("TargetRead past the actions")
            << BpsBytes(8, 8).Action(BpsBytes::TargetRead, 8).Raw(Text("ab")).Finish(kSource, kSource) << kSource
            << "run past the end of the patch's actions";
        QTest::newRow("too few actions") << BpsBytes(8, 8).Read(4).Finish(kSource, kSource) << kSource
                                         << "the actions make 4 bytes but the patch says the target has 8 bytes";
        // 0x01 lacks the top bit that ends a number, so reading on would run into the checksums.
        QTest::newRow("action cut short") << BpsBytes(8, 8).Read(4).Raw({0x01}).Finish(kSource, kSource) << kSource
                                          << "the patch ends inside it or it is damaged";
        // Nine bytes that continue and one that ends: ten bytes for a single number.
        QTest::newRow("number too long") << BpsBytes(8, 8).Raw(Bytes(9, 0x00)).Raw({0x80}).Finish(kSource, kSource)
                                         << kSource << "damaged";
        QTest::newRow("metadata past the end") << BpsBytes(8, 0, {}, 100).Finish(kSource, {}) << kSource
                                               << "the patch's metadata (100 bytes) runs past its end";
    }

    void refusesBadPatches()
    {
        QFETCH(Bytes, patch);
        QFETCH(Bytes, source);
        QFETCH(QString, message);
        const QString got = QString::fromStdString(Message(patch, source));
        QVERIFY2(got != "(accepted)", "a bad patch was applied");
        QVERIFY2(got.contains(message), qPrintable(got));
    }

    void roundTripsEdits_data()
    {
        QTest::addColumn<int>("seed");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<int>("size");
        // These edits share seed 1 and one size, so they start from the same source bytes.
        for (const char* edit : {"none", "one byte", "one level", "scattered", "runs", "moved block", "inserted",
                                 "deleted", "grown by a pattern", "cut", "to nothing", "from nothing", "unrelated"}) {
            QTest::newRow(edit) << 1 << QString(edit) << 196624;
        }
        QTest::newRow("small scattered") << 2 << QString("scattered") << 300;
        QTest::newRow("large moved block") << 3 << QString("moved block") << (5 << 20);
        // Past 16 MiB the index samples fewer positions: long copies are still found.
        QTest::newRow("moved block, sparser index") << 4 << QString("moved block") << (40 << 20);
    }

    void roundTripsEdits()
    {
        QFETCH(int, seed);
        QFETCH(QString, edit);
        QFETCH(int, size);
        std::mt19937 rng{std::uint32_t(seed)};
        Bytes source(static_cast<std::size_t>(size));
        for (auto& b : source)
            b = std::uint8_t(rng());
        // Must come before the target is copied from the source. The target is then filled with
        // random bytes further down.
        if (edit == "from nothing")
            source.clear();
        Bytes target = source;
        const auto random = [&rng](std::size_t n) {
            Bytes bytes(n);
            for (auto& b : bytes)
                b = std::uint8_t(rng());
            return bytes;
        };
        if (edit == "one byte") {
            target[1000] ^= 1;
        } else if (edit == "one level") {
            const Bytes level = random(336);
            std::copy(level.begin(), level.end(), target.begin() + 16 + 8192 * 2 + 336 * 5);
        } else if (edit == "scattered") {
            for (int k = 0; k < 50; ++k)
                target[rng() % target.size()] = std::uint8_t(rng());
        } else if (edit == "runs") {
            // The start is at most size - 501 and the length at most 499, so a run cannot pass the
            // end.
            for (int k = 0; k < 20; ++k)
                std::fill_n(target.data() + rng() % (target.size() - 500), 1 + rng() % 499, std::uint8_t(rng()));
        } else if (edit == "moved block") {
            // Swaps two neighbouring blocks that meet at a third of the file, and leaves the first
            // and last 1000 bytes alone. Two copies can then rebuild the whole middle.
            std::rotate(target.begin() + 1000, target.begin() + std::ptrdiff_t(target.size() / 3), target.end() - 1000);
        } else if (edit == "inserted") {
            const Bytes extra = random(777);
            target.insert(target.begin() + 5000, extra.begin(), extra.end());
        } else if (edit == "deleted") {
            target.erase(target.begin() + 5000, target.begin() + 9000);
        } else if (edit == "grown by a pattern") {
            // Repeats with a period of six, so six data bytes and one overlapping target copy are
            // enough for all 30000.
            for (int k = 0; k < 30000; ++k)
                target.push_back(std::uint8_t("NESROM"[k % 6]));
        } else if (edit == "cut") {
            target.resize(target.size() / 2);
        } else if (edit == "to nothing") {
            target.clear();
        } else if (edit == "from nothing" || edit == "unrelated") {
            target = random(std::size_t(size));
        }
        const Bytes patch = zunk::BpsWriter::Create(source, target);
        const zunk::BpsPatch bps = zunk::BpsPatch::Parse(patch);
        QVERIFY(bps.Apply(source) == target);
        QCOMPARE(bps.SourceSize(), std::uint64_t(source.size()));
        QCOMPARE(bps.TargetCrc(), Crc(target));
        // Copies, not data, for whatever the target already holds somewhere.
        std::size_t bound = 32; // header, sizes, checksums and a few actions
        // Edits not named here must fit the 32 bytes alone. A deletion, for example, costs no
        // data, only a copy whose offset skips the 4000 missing bytes. A run gets 16 bytes for up
        // to 499, which leaves room for its value and a target copy but not for the run as data.
        if (edit == "moved block")
            bound += 24; // two copies from elsewhere
        else if (edit == "one level")
            bound += 336 + 8;
        else if (edit == "scattered")
            bound += 50 * 8;
        else if (edit == "runs")
            bound += 20 * 16;
        else if (edit == "inserted")
            bound += 777 + 8;
        else if (edit == "grown by a pattern")
            bound += 6 + 8;
        else if (edit == "from nothing" || edit == "unrelated")
            bound += target.size() + 8;
        QVERIFY2(patch.size() <= bound,
                 qPrintable(QString("%1 bytes, at most %2 expected").arg(patch.size()).arg(bound)));
    }

    void refusesFilesOver64MiB()
    {
        // One byte over the limit, in the source only; the four-byte target cannot be the reason
        // for the refusal.
        QVERIFY_THROWS_EXCEPTION(zunk::PatchError, zunk::BpsWriter::Create(Bytes((64 << 20) + 1), Bytes(4)));
    }
};

// Runs the slots without an application object. The class is declared in a .cpp file, so moc's
// output has to be included after it.
QTEST_APPLESS_MAIN(TestBpsPatch)
#include "tst_bpspatch.moc"
