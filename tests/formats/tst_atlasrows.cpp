// The atlas made a row at a time as palette indices is the atlas drawn whole, pixel for pixel: in
// both looks, at several scales and grids, with numbers of any width over the levels.
#include <random>

#include <QImage>
#include <QTest>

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
    QTest::addColumn<bool>("symbols");

    QTest::newRow("one level") << QList<int>{7} << 8 << 1 << false;
    QTest::newRow("a short last row") << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11} << 4 << 1 << true;
    QTest::newRow("one column, scale 2") << QList<int>{112, 3} << 1 << 2 << false;
    QTest::newRow("scale 5, symbols") << QList<int>{45, 99, 100} << 2 << 5 << true;
    // Numbers no ROM level has still get a label of their width, as drawing gives them.
    QTest::newRow("numbers 0 and 12345") << QList<int>{0, 12345} << 2 << 1 << false;
}

void TestAtlasRows::rowsAreTheDrawnAtlas()
{
    QFETCH(QList<int>, numbers);
    QFETCH(int, columns);
    QFETCH(int, scale);
    QFETCH(bool, symbols);

    const zunk::TileLook look = symbols ? zunk::TileLook::Symbols : zunk::TileLook::Plain;
    const std::vector<zunk::Level> levels = SeededLevels(numbers, 3);
    const zunk::LevelAtlas layout(static_cast<int>(numbers.size()), columns, scale);
    const QImage drawn = layout.Draw(levels, look);
    const zunk::AtlasRows rows(layout, levels, look);
    QVERIFY(rows.Fits());
    QCOMPARE(QSize(rows.Width(), rows.Height()), drawn.size());
    // Both looks fit in 16 colours, so the file takes 4 bits a pixel.
    QVERIFY(rows.Palette().size() <= 16);

    std::vector<std::uint8_t> indices(static_cast<std::size_t>(rows.Width()));
    for (int y = 0; y < rows.Height(); ++y) {
        rows.Row(y, indices.data());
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
