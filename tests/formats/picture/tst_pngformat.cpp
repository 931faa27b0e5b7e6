// PNG pictures: the level's and the tileset's RGB files byte for byte as the general writer makes
// them (the files every earlier ZUNK wrote), and pictures of few colours drawn whole, as zunk-cli
// render writes an atlas it cannot make row by row: a palette file whenever the picture has at
// most 256 colours, and in every case the very pixels given, never quantized.
#include <random>

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QTest>

#include "PixelsImage.h"
#include "formats/FormatError.h"
#include "formats/picture/LevelAtlas.h"
#include "formats/picture/LevelPicture.h"
#include "formats/picture/PngFormat.h"
#include "formats/tiled/ZunkTileset.h"

using zunk::Pixels;
using zunk::PngFormat;

Q_DECLARE_METATYPE(zunk::Pixels)

namespace {

// A picture of `colours` distinct opaque colours, scattered by a seeded generator, so that
// neighbouring pixels often differ.
Pixels Scattered(int width, int height, int colours, std::uint32_t seed)
{
    std::mt19937 rng(seed);
    Pixels image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Every colour appears at least once, in the first row(s).
            const int index =
                y * width + x < colours ? y * width + x : static_cast<int>(rng() % static_cast<unsigned>(colours));
            image.Row(y)[x] = 0xFF000000u | static_cast<zunk::Rgb>(index) * 0x010307u;
        }
    return image;
}

std::vector<zunk::Level> SeededLevels(int count)
{
    std::mt19937 rng(7);
    std::vector<zunk::Level> levels;
    for (int n = 1; n <= count; ++n) {
        zunk::Level level(n);
        for (auto& cell : level.AllCells())
            cell = static_cast<std::int16_t>(rng() % 16);
        levels.push_back(level);
    }
    return levels;
}

Pixels AtlasOfSeededLevels()
{
    return zunk::LevelAtlas(20, 8, 1).Draw(SeededLevels(20), zunk::TileLook::Symbols);
}

} // namespace

class TestPngFormat : public QObject {
    Q_OBJECT

private slots:
    void rgbAsTheGeneralWriter_data();
    void rgbAsTheGeneralWriter();
    void fewColoursKeepEveryPixel_data();
    void fewColoursKeepEveryPixel();
};

void TestPngFormat::rgbAsTheGeneralWriter_data()
{
    QTest::addColumn<Pixels>("picture");

    const zunk::Level level = SeededLevels(1).front();
    for (const auto& [name, look] :
         {std::pair{"plain", zunk::TileLook::Plain}, std::pair{"symbols", zunk::TileLook::Symbols},
          std::pair{"codes", zunk::TileLook::Codes}}) {
        QTest::addRow("level, %s look", name) << zunk::LevelPicture::Draw(level, look);
        // 256 x 16: small enough that the deflate window is made smaller.
        QTest::addRow("tileset, %s look", name) << zunk::ZunkTileset(look).Image();
    }
    QTest::newRow("one pixel") << Pixels(1, 1, 0xFF123456u);
    QTest::newRow("odd sides") << Scattered(5, 3, 7, 5);
    // Noise deflates to several 8 KiB chunks, and every filter wins some row.
    QTest::newRow("noise, several chunks") << Scattered(300, 200, 4096, 6);
    Pixels gradient(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            gradient.Row(y)[x] = zunk::OpaqueRgb(x * 4, y * 4, (x + y) * 2);
    QTest::newRow("gradient") << gradient;
}

void TestPngFormat::rgbAsTheGeneralWriter()
{
    QFETCH(Pixels, picture);

    const QByteArray bytes = PngFormat::Encode(picture);
    QByteArray general;
    QBuffer buffer(&general);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    QImage image = zunk::test::ToQImage(picture);
    // The density Qt gives an image where no screen tells it one, as in zunk-cli.
    image.setDotsPerMeterX(3937);
    image.setDotsPerMeterY(3937);
    QVERIFY(writer.write(image));
    QCOMPARE(bytes.size(), general.size());
    QVERIFY(bytes == general);
}

void TestPngFormat::fewColoursKeepEveryPixel_data()
{
    QTest::addColumn<Pixels>("picture");
    QTest::addColumn<bool>("palette");

    QTest::newRow("one colour") << Pixels(33, 17, 0xFF303030u) << true;
    QTest::newRow("16 colours, scattered") << Scattered(64, 48, 16, 1) << true;
    QTest::newRow("256 colours, the most a palette holds") << Scattered(64, 48, 256, 2) << true;
    QTest::newRow("257 colours stay RGB") << Scattered(64, 48, 257, 3) << false;
    QTest::newRow("257th colour in the last pixel") << [] {
        Pixels image = Scattered(64, 48, 256, 4);
        image.Row(47)[63] = 0xFFFFFFFEu;
        return image;
    }() << false;
    // A pixel's top byte means nothing: every picture is opaque.
    Pixels noAlpha(20, 10, 0x00102030u);
    noAlpha.Row(4)[3] = 0x7F405060u;
    QTest::newRow("top byte not set") << noAlpha << true;
    QTest::newRow("atlas of levels, symbol look") << AtlasOfSeededLevels() << true;
    QTest::newRow("empty picture") << Pixels() << false;
}

void TestPngFormat::fewColoursKeepEveryPixel()
{
    QFETCH(Pixels, picture);
    QFETCH(bool, palette);

    if (picture.IsNull()) {
        QVERIFY_THROWS_EXCEPTION(zunk::FormatError, PngFormat::EncodeFewColours(picture));
        return;
    }
    const QByteArray bytes = PngFormat::EncodeFewColours(picture);
    const QImage back = QImage::fromData(bytes, "png");
    QVERIFY(!back.isNull());
    // A palette file of 2 colours or fewer reads as a 1-bit image: a colour table either way.
    QCOMPARE(back.colorCount() > 0, palette);
    QImage opaque = zunk::test::ToQImage(picture);
    for (int y = 0; y < opaque.height(); ++y)
        for (int x = 0; x < opaque.width(); ++x)
            opaque.setPixel(x, y, opaque.pixel(x, y) | 0xFF000000u);
    QCOMPARE(back.convertToFormat(QImage::Format_RGB32), opaque);
}

QTEST_GUILESS_MAIN(TestPngFormat)
#include "tst_pngformat.moc"
