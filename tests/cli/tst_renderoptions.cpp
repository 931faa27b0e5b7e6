// render's thumbnails and cell lines, read back from the PNG file it writes: a thumbnail's cell is
// the mean of its tile's pixels at 1/2 and 1/4 of its side, the numbers and gaps as at full size;
// --grid lines lie between the cells, one pixel wide at any scale, in a colour of the file's own
// palette; a scale that is none is refused before anything is written.
#include <QImage>
#include <QTest>

#include "CliRun.h"
#include "PixelsImage.h"
#include "RomFixture.h"
#include "formats/picture/LevelAtlas.h"
#include "formats/picture/LevelPicture.h"
#include "level/Level.h"

using zunk::Level;
using zunk::LevelAtlas;
using zunk::LevelPicture;
using zunk::TileLook;
using zunk::test::RomFixture;
using zunk::test::RunCli;

namespace {

Level LevelIn(const QByteArray& rom, int number)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(rom.constData() + zunk::test::OffsetOf(number));
    return Level::FromPacked(number,
                             std::span<const std::uint8_t, zunk::kPackedLevelSize>(bytes, zunk::kPackedLevelSize));
}

// The mean of the side x side square of a code's full picture at (x, y) of the thumbnail's cell.
QRgb MeanOf(int code, TileLook look, int side, int x, int y)
{
    const QImage tile = zunk::test::ToQImage(LevelPicture::TileImage(code, look));
    const int block = zunk::kCellSize / side;
    int sums[3] = {0, 0, 0};
    for (int dy = 0; dy < block; ++dy)
        for (int dx = 0; dx < block; ++dx) {
            const QRgb pixel = tile.pixel(x * block + dx, y * block + dy);
            sums[0] += qRed(pixel);
            sums[1] += qGreen(pixel);
            sums[2] += qBlue(pixel);
        }
    const int n = block * block;
    return qRgb((sums[0] + n / 2) / n, (sums[1] + n / 2) / n, (sums[2] + n / 2) / n);
}

} // namespace

class TestRenderOptions : public QObject {
    Q_OBJECT

private slots:
    void picture_data()
    {
        QTest::addColumn<QString>("scale");
        QTest::addColumn<QString>("look");
        QTest::addColumn<bool>("grid");
        QTest::addColumn<int>("cellSide"); // a cell's side in the file, scale included
        QTest::addColumn<int>("factor");   // how much numbers and gaps are enlarged
        QTest::newRow("1/2, symbols") << "1/2"
                                      << "symbols" << false << 8 << 1;
        QTest::newRow("1/4, plain") << "1/4"
                                    << "plain" << false << 4 << 1;
        QTest::newRow("0.25, codes") << "0.25"
                                     << "codes" << false << 4 << 1;
        QTest::newRow("grid") << "1"
                              << "plain" << true << 16 << 1;
        QTest::newRow("grid, scale 3, symbols") << "3"
                                                << "symbols" << true << 48 << 3;
        QTest::newRow("grid on 1/2") << "1/2"
                                     << "codes" << true << 8 << 1;
    }

    void picture()
    {
        QFETCH(QString, scale);
        QFETCH(QString, look);
        QFETCH(bool, grid);
        QFETCH(int, cellSide);
        QFETCH(int, factor);
        RomFixture fixture;
        const QString rom = fixture.WriteRom(QStringLiteral("game.nes"), zunk::test::kTypicalRomSize, 77);
        QStringList args{"render", rom, "7-9", "--columns", "2", "--scale", scale, "--look", look, "-o", "-"};
        if (grid)
            args << "--grid";
        const zunk::test::CliResult run = RunCli(args);
        QCOMPARE(run.err, QString());
        QCOMPARE(run.code, 0);
        QImage picture;
        QVERIFY(picture.loadFromData(run.out, "PNG"));
        // A palette PNG, whose palette holds the grid's colour exactly when it has a grid.
        QCOMPARE(picture.format(), QImage::Format_Indexed8);
        QCOMPARE(picture.colorTable().contains(LevelAtlas::kGridColour), grid);

        // Two levels a row, two rows: the gaps and the numbers' strip as at full size, times the factor.
        const int gap = LevelAtlas::kGap * factor;
        const int slotWidth = 28 * cellSide + gap;
        const int slotHeight = LevelAtlas::kLabelHeight * factor + 24 * cellSide + gap;
        QCOMPARE(picture.size(), QSize(gap + 2 * slotWidth, gap + 2 * slotHeight));

        const TileLook tileLook = look == "codes"     ? TileLook::Codes
                                  : look == "symbols" ? TileLook::Symbols
                                                      : TileLook::Plain;
        const QByteArray bytes = RomFixture::Read(rom);
        const int unscaled = cellSide / factor;
        for (int index = 0; index < 3; ++index) {
            const Level level = LevelIn(bytes, 7 + index);
            const int left = gap + index % 2 * slotWidth;
            const int top = gap + index / 2 * slotHeight + LevelAtlas::kLabelHeight * factor;
            for (int row = 0; row < 24; ++row)
                for (int column = 0; column < 28; ++column)
                    for (int y = 0; y < cellSide; ++y)
                        for (int x = 0; x < cellSide; ++x) {
                            const QRgb got = picture.pixel(left + column * cellSide + x, top + row * cellSide + y);
                            const QRgb wanted = grid && (x == 0 || y == 0) ? LevelAtlas::kGridColour
                                                                           : MeanOf(level.Cell(row, column), tileLook,
                                                                                    unscaled, x / factor, y / factor);
                            if (got != wanted)
                                QFAIL(
                                    qPrintable(QStringLiteral("level %1, row %2, column %3, pixel (%4, %5): %6, not %7")
                                                   .arg(7 + index)
                                                   .arg(row)
                                                   .arg(column)
                                                   .arg(x)
                                                   .arg(y)
                                                   .arg(got, 8, 16)
                                                   .arg(wanted, 8, 16)));
                        }
            // The lines past the last row and column close the grid, in the gap; beyond them is the gap.
            const int right = left + 28 * cellSide;
            const int bottom = top + 24 * cellSide;
            for (const QPoint& at : {QPoint(right, top + 5), QPoint(left + 5, bottom), QPoint(right, bottom)})
                QCOMPARE(picture.pixel(at), grid ? LevelAtlas::kGridColour : LevelAtlas::kBackground);
            QCOMPARE(picture.pixel(right + 1, top + 5), LevelAtlas::kBackground);
            QCOMPARE(picture.pixel(left + 5, bottom + 1), LevelAtlas::kBackground);
        }
    }

    void refused_data()
    {
        QTest::addColumn<QString>("scale");
        for (const char* scale : {"0", "17", "-1", "3/4", "1/3", "1/8", "2.5", "0.5x", "", "1/2/4"})
            QTest::newRow(*scale ? scale : "empty") << QString::fromLatin1(scale);
    }

    // A scale that is none is a mistake in the arguments, and no file is made.
    void refused()
    {
        QFETCH(QString, scale);
        RomFixture fixture;
        const QString rom = fixture.WriteRom(QStringLiteral("game.nes"));
        const QString out = fixture.Path(QStringLiteral("atlas.png"));
        const zunk::test::CliResult run = RunCli({"render", rom, "1", "--scale", scale, "-o", out});
        QCOMPARE(run.code, 2);
        QVERIFY2(run.err.startsWith(QStringLiteral("zunk-cli: --scale: ")), qPrintable(run.err));
        QVERIFY2(run.err.contains(QStringLiteral("see zunk-cli render --help")), qPrintable(run.err));
        QVERIFY(!QFile::exists(out));
    }
};

QTEST_GUILESS_MAIN(TestRenderOptions)
#include "tst_renderoptions.moc"
