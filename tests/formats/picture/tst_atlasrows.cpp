// The atlas made a row at a time as palette indices is the atlas drawn whole, pixel for pixel: in
// every look, at several scales and grids, as thumbnails and with cell lines, with numbers of any
// width over the levels.
#include <random>

#include <QMetaType>

#include <QImage>
#include <QTest>

#include "PixelsImage.h"
#include "formats/picture/AtlasRows.h"
#include "formats/picture/LevelAtlas.h"

namespace {

std::vector<zunk::Level> SeededLevels(const QList<int>& numbers, std::uint32_t seed)
{
    std::mt19937 rng(seed);
    std::vector<zunk::Level> levels;
    for (int number : numbers) {
        zunk::Level level(number);
        for (auto& cell : level.AllCells())
            cell = static_cast<std::int16_t>(rng() % 16);
        levels.push_back(level);
    }
    return levels;
}

} // namespace

class TestAtlasRows : public QObject {
    Q_OBJECT

private slots:
    void rowsAreTheDrawnAtlas_data();
    void rowsAreTheDrawnAtlas();
};

void TestAtlasRows::rowsAreTheDrawnAtlas_data()
{
    QTest::addColumn<QList<int>>("numbers");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("scale");
    QTest::addColumn<zunk::TileLook>("look");
    QTest::addColumn<int>("cellSide");
    QTest::addColumn<bool>("grid");
    using zunk::TileLook;

    QTest::newRow("one level") << QList<int>{7} << 8 << 1 << TileLook::Plain << 16 << false;
    QTest::newRow("a short last row") << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11} << 4 << 1 << TileLook::Symbols
                                      << 16 << false;
    QTest::newRow("one column, scale 2") << QList<int>{112, 3} << 1 << 2 << TileLook::Plain << 16 << false;
    QTest::newRow("scale 5, symbols") << QList<int>{45, 99, 100} << 2 << 5 << TileLook::Symbols << 16 << false;
    // Numbers no ROM level has still get a label of their width, as drawing gives them.
    QTest::newRow("numbers 0 and 12345") << QList<int>{0, 12345} << 2 << 1 << TileLook::Plain << 16 << false;
    // Thumbnails: cells of 8 and 4 pixels, each the mean of its square.
    QTest::newRow("half cells, symbols") << QList<int>{1, 2, 3} << 2 << 1 << TileLook::Symbols << 8 << false;
    QTest::newRow("quarter cells, codes, a short last row")
        << QList<int>{1, 2, 3, 4, 5} << 3 << 1 << TileLook::Codes << 4 << false;
    QTest::newRow("quarter cells, plain") << QList<int>{64} << 8 << 1 << TileLook::Plain << 4 << false;
    // Cell lines, one pixel wide at any scale: rows of their own, never repeated from above.
    QTest::newRow("grid") << QList<int>{9, 10, 11} << 2 << 1 << TileLook::Plain << 16 << true;
    QTest::newRow("grid, scale 3, codes") << QList<int>{9, 10, 11} << 2 << 3 << TileLook::Codes << 16 << true;
    QTest::newRow("grid on half cells, scale 2") << QList<int>{5} << 1 << 2 << TileLook::Symbols << 8 << true;
}

void TestAtlasRows::rowsAreTheDrawnAtlas()
{
    QFETCH(QList<int>, numbers);
    QFETCH(int, columns);
    QFETCH(int, scale);
    QFETCH(zunk::TileLook, look);
    QFETCH(int, cellSide);
    QFETCH(bool, grid);

    const std::vector<zunk::Level> levels = SeededLevels(numbers, 3);
    const zunk::LevelAtlas layout(static_cast<int>(numbers.size()), columns, scale, cellSide, grid);
    const QImage drawn = zunk::test::ToQImage(layout.Draw(levels, look));
    const zunk::AtlasRows rows(layout, levels, look);
    QVERIFY(rows.Fits());
    QCOMPARE(QSize(rows.Width(), rows.Height()), drawn.size());
    // Every look at full size fits in 16 colours, so the file takes 4 bits a pixel; the grid's
    // colour is one more, there only with the grid.
    if (cellSide == 16)
        QVERIFY(rows.Palette().size() <= 16);
    QCOMPARE(rows.Palette().contains(zunk::LevelAtlas::kGridColour), grid);

    std::vector<std::uint8_t> indices(static_cast<std::size_t>(rows.Width()));
    std::vector<std::uint8_t> above;
    for (int y = 0; y < rows.Height(); ++y) {
        // As the writer does: a row said to repeat the one above is not asked for.
        if (y > 0 && rows.RepeatsRowAbove(y))
            indices = above;
        else
            rows.Row(y, indices.data());
        above = indices;
        const auto* line = reinterpret_cast<const QRgb*>(drawn.constScanLine(y));
        for (int x = 0; x < rows.Width(); ++x) {
            const QRgb made = rows.Palette()[indices[static_cast<std::size_t>(x)]];
            if (made != (line[x] | 0xFF000000u))
                QFAIL(qPrintable(
                    QStringLiteral("pixel (%1, %2): %3, drawn %4").arg(x).arg(y).arg(made, 8, 16).arg(line[x], 8, 16)));
        }
    }
}

QTEST_GUILESS_MAIN(TestAtlasRows)
#include "tst_atlasrows.moc"
