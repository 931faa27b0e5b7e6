// Palette PNGs written from rows: every bit depth and ragged row end, pictures of one band and of
// many, read back by Qt's reader to the very pixels given; the same bytes on any number of
// threads; each row's filter the one whose bytes sum smaller, however long the row; and the
// pictures no palette PNG can hold.
#include <cstdint>
#include <utility>

#include <QImage>
#include <QTest>

#include <zlib.h>

#include "formats/FormatError.h"
#include "formats/picture/PalettePng.h"

using zunk::PalettePng;

namespace {

// Seeded pixels of `colours` colours; every third row repeats the one above, as enlarged rows
// do, so both filters are taken. With `tellsRepeats` the rows say so, and the writer makes each
// repeated row from the one above instead of asking for it.
class SeededRows : public zunk::PaletteRows {
public:
    SeededRows(int width, int height, int colours, std::uint32_t seed, bool tellsRepeats = true)
        : m_width(width), m_height(height), m_seed(seed), m_tellsRepeats(tellsRepeats)
    {
        for (int i = 0; i < colours; ++i)
            m_palette.push_back(0xFF000000u | (static_cast<QRgb>(i) * 0x9E3779B1u & 0xFFFFFFu));
    }

    int Width() const override { return m_width; }
    int Height() const override { return m_height; }
    const QList<QRgb>& Palette() const override { return m_palette; }
    bool RepeatsRowAbove(int y) const override { return m_tellsRepeats && y % 3 == 2; }
    void Row(int y, std::uint8_t* indices) const override
    {
        const int source = y % 3 == 2 ? y - 1 : y;
        for (int x = 0; x < m_width; ++x) {
            std::uint32_t h =
                (static_cast<std::uint32_t>(source) * 40503u + static_cast<std::uint32_t>(x / 3)) ^ m_seed;
            h = (h ^ (h >> 13)) * 0x5bd1e995u;
            indices[x] = static_cast<std::uint8_t>((h ^ (h >> 15)) % static_cast<std::uint32_t>(m_palette.size()));
        }
    }

    QImage Expected() const
    {
        QImage image(m_width, m_height, QImage::Format_RGB32);
        std::vector<std::uint8_t> row(static_cast<std::size_t>(m_width));
        for (int y = 0; y < m_height; ++y) {
            Row(y, row.data());
            for (int x = 0; x < m_width; ++x)
                image.setPixel(x, y, m_palette[row[static_cast<std::size_t>(x)]]);
        }
        return image;
    }

private:
    int m_width;
    int m_height;
    std::uint32_t m_seed;
    bool m_tellsRepeats;
    QList<QRgb> m_palette;
};

// Rows of two kinds taking turns, each kind a pair of indices repeated across the row.
class StripedRows : public zunk::PaletteRows {
public:
    StripedRows(int width, int colours, QByteArray first, QByteArray second)
        : m_width(width), m_first(std::move(first)), m_second(std::move(second))
    {
        for (int i = 0; i < colours; ++i)
            m_palette.push_back(0xFF000000u | static_cast<QRgb>(i));
    }

    int Width() const override { return m_width; }
    int Height() const override { return 4; }
    const QList<QRgb>& Palette() const override { return m_palette; }
    void Row(int y, std::uint8_t* indices) const override
    {
        const QByteArray& kind = y % 2 == 0 ? m_first : m_second;
        for (int x = 0; x < m_width; ++x)
            indices[x] = static_cast<std::uint8_t>(kind[x % 2]);
    }

private:
    int m_width;
    QByteArray m_first;
    QByteArray m_second;
    QList<QRgb> m_palette;
};

QByteArray Encode(const zunk::PaletteRows& rows, int threads)
{
    PalettePng::Options options;
    options.threads = threads;
    try {
        return PalettePng::Encode(rows, options);
    } catch (const zunk::FormatError& failure) {
        qWarning("not written: %s", failure.what());
        return {};
    }
}

std::uint32_t BigEndian(const QByteArray& bytes, qsizetype at)
{
    const auto* b = reinterpret_cast<const std::uint8_t*>(bytes.constData()) + at;
    return std::uint32_t{b[0]} << 24 | std::uint32_t{b[1]} << 16 | std::uint32_t{b[2]} << 8 | b[3];
}

// The file's chunks with their CRCs checked, and its IDAT data inflated by zlib itself, which
// checks the stream's Adler-32: the bytes of the filtered rows, or a message.
QString InflateRows(const QByteArray& png, std::size_t expectedSize, std::vector<std::uint8_t>& rows)
{
    QByteArray stream;
    qsizetype at = 8;
    while (at + 12 <= png.size()) {
        const qsizetype length = BigEndian(png, at);
        if (at + 12 + length > png.size())
            return QStringLiteral("chunk past the end");
        const auto* typeAndData = reinterpret_cast<const Bytef*>(png.constData() + at + 4);
        if (crc32(0, typeAndData, static_cast<uInt>(length + 4)) != BigEndian(png, at + 8 + length))
            return QStringLiteral("bad CRC in ") + QString::fromLatin1(png.mid(at + 4, 4));
        if (png.mid(at + 4, 4) == "IDAT")
            stream += png.mid(at + 8, length);
        at += 12 + length;
    }
    rows.assign(expectedSize + 1, 0);
    uLongf size = static_cast<uLongf>(rows.size());
    const int status = uncompress(rows.data(), &size, reinterpret_cast<const Bytef*>(stream.constData()),
                                  static_cast<uLong>(stream.size()));
    if (status != Z_OK)
        return QStringLiteral("zlib says %1").arg(status);
    rows.resize(size);
    return {};
}

} // namespace

class TestPalettePng : public QObject {
    Q_OBJECT

private slots:
    void keepsEveryPixel_data();
    void keepsEveryPixel();
    void takesTheFilterWithTheSmallerSum_data();
    void takesTheFilterWithTheSmallerSum();
    void refusesWhatNoPaletteHolds_data();
    void refusesWhatNoPaletteHolds();
};

void TestPalettePng::keepsEveryPixel_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("colours");
    QTest::addColumn<int>("depth");

    QTest::newRow("one pixel") << 1 << 1 << 1 << 1;
    QTest::newRow("2 colours, 1 bit, row ends inside a byte") << 13 << 6 << 2 << 1;
    QTest::newRow("3 colours, 2 bits") << 7 << 9 << 3 << 2;
    QTest::newRow("4 colours, 2 bits, whole bytes") << 16 << 4 << 4 << 2;
    QTest::newRow("5 colours, 4 bits, odd width") << 5 << 7 << 5 << 4;
    QTest::newRow("16 colours, 4 bits") << 64 << 32 << 16 << 4;
    QTest::newRow("17 colours, 8 bits") << 33 << 12 << 17 << 8;
    QTest::newRow("256 colours, 8 bits") << 300 << 40 << 256 << 8;
    // Bands hold about 256 KiB of rows: these make several, and the rows must join across them.
    QTest::newRow("4 bits, many bands") << 2001 << 700 << 13 << 4;
    QTest::newRow("8 bits, many bands, last one short") << 3001 << 301 << 40 << 8;
    QTest::newRow("a row longer than a band") << 270001 << 4 << 200 << 8;
}

void TestPalettePng::keepsEveryPixel()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, colours);
    QFETCH(int, depth);

    const SeededRows rows(width, height, colours, 0x2545F491u);
    const QByteArray bytes = Encode(rows, 1);
    QVERIFY(!bytes.isEmpty());
    // IHDR's depth and colour type: the smallest depth the palette allows, and a palette picture.
    QCOMPARE(int(static_cast<std::uint8_t>(bytes[24])), depth);
    QCOMPARE(int(bytes[25]), 3);
    // zlib reads the stream the bands make as one, with the right sum, and no byte more or less.
    std::vector<std::uint8_t> filtered;
    const std::size_t lineBytes = (static_cast<std::size_t>(width) * static_cast<std::size_t>(depth) + 7) / 8 + 1;
    QCOMPARE(InflateRows(bytes, lineBytes * static_cast<std::size_t>(height), filtered), QString());
    QCOMPARE(filtered.size(), lineBytes * static_cast<std::size_t>(height));
    const QImage back = QImage::fromData(bytes, "png");
    QVERIFY(!back.isNull());
    QCOMPARE(back.convertToFormat(QImage::Format_RGB32), rows.Expected());
    // The bands do not depend on the threads that deflate them.
    QCOMPARE(Encode(rows, 4), bytes);
    QCOMPARE(Encode(rows, 0), bytes);
    // Nor on whether repeated rows are made again or taken from the row above.
    QCOMPARE(Encode(SeededRows(width, height, colours, 0x2545F491u, false), 1), bytes);
}

void TestPalettePng::takesTheFilterWithTheSmallerSum_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("colours");
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("second");
    QTest::addColumn<bool>("up");

    // Rows of 2048 bytes of the largest size taken as signed (0x80 and 0x7F): their sums are
    // far beyond 16 bits, and Up, which leaves bytes of 1, must still win.
    QTest::newRow("4 bits, bytes 0x80 and 0x7F")
        << 4096 << 16 << QByteArray("\x08\x00", 2) << QByteArray("\x07\x0F") << true;
    QTest::newRow("8 bits, bytes 0x80 and 0x7F")
        << 2048 << 256 << QByteArray("\x80\x80") << QByteArray("\x7F\x7F") << true;
    // A row of zeros under one of 0x80 bytes: None sums to nothing, and over it Up gains nothing.
    QTest::newRow("Up gains nothing") << 4096 << 16 << QByteArray("\x08\x00", 2) << QByteArray("\x00\x00", 2) << false;
}

void TestPalettePng::takesTheFilterWithTheSmallerSum()
{
    QFETCH(int, width);
    QFETCH(int, colours);
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, second);
    QFETCH(bool, up);

    const StripedRows rows(width, colours, first, second);
    const QByteArray bytes = Encode(rows, 1);
    const std::size_t lineBytes = static_cast<std::size_t>(colours > 16 ? width : width / 2) + 1;
    std::vector<std::uint8_t> filtered;
    QCOMPARE(InflateRows(bytes, lineBytes * 4, filtered), QString());
    QCOMPARE(filtered.size(), lineBytes * 4);
    QCOMPARE(int(filtered[0]), 0); // nothing above the first row
    for (std::size_t y = 1; y < 4; ++y)
        QCOMPARE(int(filtered[y * lineBytes]), up ? 2 : 0);
}

void TestPalettePng::refusesWhatNoPaletteHolds_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("colours");

    QTest::newRow("no columns") << 0 << 5 << 2;
    QTest::newRow("no rows") << 5 << 0 << 2;
    QTest::newRow("no colours") << 5 << 5 << 0;
    QTest::newRow("257 colours") << 5 << 5 << 257;
}

void TestPalettePng::refusesWhatNoPaletteHolds()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, colours);

    const SeededRows rows(width, height, colours, 1);
    try {
        PalettePng::Encode(rows);
        QFAIL("encoded");
    } catch (const zunk::FormatError& failure) {
        QVERIFY(!failure.Message().isEmpty());
    }
}

QTEST_GUILESS_MAIN(TestPalettePng)
#include "tst_palettepng.moc"
