// The tile pictures levels are drawn with: the codes look tells every code apart without adding a
// colour to the symbols' palette, and keeps each symbol outside its corner.
#include <QSet>
#include <QtTest>

#include "PixelsImage.h"
#include "formats/picture/LevelPicture.h"
#include "level/CellSize.h"

using zunk::LevelPicture;
using zunk::TileLook;

namespace {

QSet<QRgb> Colours(TileLook look)
{
    QSet<QRgb> colours;
    for (int code = 0; code < zunk::kTileCodeCount; ++code) {
        const QImage tile = zunk::test::ToQImage(LevelPicture::TileImage(code, look));
        for (int y = 0; y < tile.height(); ++y)
            for (int x = 0; x < tile.width(); ++x)
                colours.insert(tile.pixel(x, y));
    }
    return colours;
}

} // namespace

class LevelPictureTest : public QObject {
    Q_OBJECT

private slots:
    void codesLookTellsEveryCodeApart()
    {
        for (int a = 0; a < zunk::kTileCodeCount; ++a) {
            const QImage tile = zunk::test::ToQImage(LevelPicture::TileImage(a, TileLook::Codes));
            QCOMPARE(tile.size(), QSize(zunk::kCellSize, zunk::kCellSize));
            for (int b = a + 1; b < zunk::kTileCodeCount; ++b)
                QVERIFY2(tile != zunk::test::ToQImage(LevelPicture::TileImage(b, TileLook::Codes)),
                         qPrintable(QStringLiteral("codes %1 and %2 look the same").arg(a).arg(b)));
        }
    }

    // The digit's box covers the bottom right corner only: the rest is the symbol, pixel for pixel.
    void codesLookKeepsTheSymbol()
    {
        for (int code = 0; code < zunk::kTileCodeCount; ++code) {
            const QImage codes = zunk::test::ToQImage(LevelPicture::TileImage(code, TileLook::Codes));
            const QImage symbol = zunk::test::ToQImage(LevelPicture::TileImage(code, TileLook::Symbols));
            QCOMPARE(codes.copy(0, 0, zunk::kCellSize, 7), symbol.copy(0, 0, zunk::kCellSize, 7));
            QCOMPARE(codes.copy(0, 0, 9, zunk::kCellSize), symbol.copy(0, 0, 9, zunk::kCellSize));
            QVERIFY(codes != symbol);
        }
    }

    // render writes palette PNGs of the smallest depth: the codes look must stay within the
    // symbols' colours, or every atlas of it would grow a bit depth.
    void codesLookAddsNoColour()
    {
        const QSet<QRgb> symbols = Colours(TileLook::Symbols);
        const QSet<QRgb> codes = Colours(TileLook::Codes);
        QVERIFY(symbols.contains(codes));
        QVERIFY(codes.size() <= 16);
    }
};

QTEST_GUILESS_MAIN(LevelPictureTest)
#include "tst_levelpicture.moc"
