// PNG pictures of few colours drawn whole, as zunk-cli render writes an atlas it cannot make row
// by row: a palette file whenever the picture has at most 256 colours, and in every case the very
// pixels given, never quantized.
#include <random>

#include <QImage>
#include <QTest>

#include "formats/picture/LevelAtlas.h"
#include "formats/picture/PngFormat.h"

using zunk::PngFormat;

namespace {

// A picture of `colours` distinct opaque colours, scattered by a seeded generator, so that
// neighbouring pixels often differ.
QImage Scattered(int width, int height, int colours, std::uint32_t seed)
{
    std::mt19937 rng(seed);
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Every colour appears at least once, in the first row(s).
            const int index = y * width + x < colours ? y * width + x : static_cast<int>(rng() % colours);
            image.setPixel(x, y, 0xFF000000u | static_cast<QRgb>(index) * 0x010307u);
        }
    return image;
}

QImage AtlasOfSeededLevels()
{
    std::mt19937 rng(7);
    std::vector<zunk::Level> levels;
    for (int n = 1; n <= 20; ++n) {
        zunk::Level level(n);
        for (auto& cell : level.AllCells())
            cell = static_cast<std::int16_t>(rng() % 16);
        levels.push_back(level);
    }
    return zunk::LevelAtlas(20, 8, 1).Draw(levels, zunk::TileLook::Symbols);
}

} // namespace

class TestPngFormat : public QObject {
    Q_OBJECT

private slots:
    void fewColoursKeepEveryPixel_data();
    void fewColoursKeepEveryPixel();
};

void TestPngFormat::fewColoursKeepEveryPixel_data()
{
    QTest::addColumn<QImage>("picture");
    QTest::addColumn<bool>("palette");

    QImage one(33, 17, QImage::Format_RGB32);
    one.fill(0xFF303030u);
    QTest::newRow("one colour") << one << true;
    QTest::newRow("16 colours, scattered") << Scattered(64, 48, 16, 1) << true;
    QTest::newRow("256 colours, the most a palette holds") << Scattered(64, 48, 256, 2) << true;
    QTest::newRow("257 colours stay RGB") << Scattered(64, 48, 257, 3) << false;
    QTest::newRow("257th colour in the last pixel") << [] {
        QImage image = Scattered(64, 48, 256, 4);
        image.setPixel(63, 47, 0xFFFFFFFEu);
        return image;
    }() << false;
    // RGB32 pixels may hold anything in their top byte; they are opaque all the same.
    QImage noAlpha(20, 10, QImage::Format_RGB32);
    noAlpha.fill(0x00102030u);
    noAlpha.setPixel(3, 4, 0x7F405060u);
    QTest::newRow("top byte not set") << noAlpha << true;
    QImage translucent(20, 10, QImage::Format_ARGB32);
    translucent.fill(0x80102030u);
    QTest::newRow("translucent picture, written as it is") << translucent << false;
    QTest::newRow("atlas of levels, symbol look") << AtlasOfSeededLevels() << true;
    QTest::newRow("empty picture") << QImage(0, 0, QImage::Format_RGB32) << false;
}

void TestPngFormat::fewColoursKeepEveryPixel()
{
    QFETCH(QImage, picture);
    QFETCH(bool, palette);

    QByteArray bytes;
    QString reason;
    const bool written = PngFormat::EncodeFewColours(picture, bytes, reason);
    if (picture.isNull()) {
        QVERIFY(!written);
        QVERIFY(!reason.isEmpty());
        return;
    }
    QVERIFY2(written, qPrintable(reason));
    const QImage back = QImage::fromData(bytes, "png");
    QVERIFY(!back.isNull());
    QCOMPARE(back.format() == QImage::Format_Indexed8, palette);
    const QImage::Format common = picture.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    QCOMPARE(back.convertToFormat(common), picture.convertToFormat(common));
}

QTEST_GUILESS_MAIN(TestPngFormat)
#include "tst_pngformat.moc"
