// The tile picture loaders: every tile picture reads as the general reader shows it, and nothing
// but XPM is read, so no other image plugin is ever asked; as a cell it is RGB32, and black where
// there is no picture. zunk-cli's own XPM reader gives the editor's pixels for every picture.

#include <QImage>
#include <QString>
#include <QtTest>

#include "PixelsImage.h"
#include "resources/ResourcePaths.h"
#include "resources/TileImage.h"
#include "resources/TilePixels.h"
#include "resources/XpmReader.h"

// Two row tables serve four pairs of tests: tilePictures_data lists pictures that must load,
// refused_data paths that must not. The other slots reuse them, so both loaders are held to the
// same pictures. The XPM texts for ReadXpm have a table of their own.
class TileImageTest : public QObject {
    Q_OBJECT

private slots:
    void tilePictures_data();
    void tilePictures();
    void refused_data();
    void refused();
    void cells_data() { tilePictures_data(); }
    void cells();
    void blackCells_data() { refused_data(); }
    void blackCells();
    void ownReaderGivesTheEditorsPixels_data() { tilePictures_data(); }
    void ownReaderGivesTheEditorsPixels();
    void ownReaderBlackCells_data() { refused_data(); }
    void ownReaderBlackCells();
    void ownReaderRefuses_data();
    void ownReaderRefuses();
};

void TileImageTest::tilePictures_data()
{
    QTest::addColumn<QString>("path");

    QTest::newRow("block") << QString::fromLatin1(zunk::kBlockImage);
    QTest::newRow("empty") << QString::fromLatin1(zunk::kEmptyImage);
    // The numbers run from 1 to 16, which gives 18 rows with the two above. The row names are
    // padded to two digits, as in symbol01.
    for (int n = 1; n <= 16; ++n) {
        QTest::addRow("symbol%02d", n) << zunk::SymbolImagePath(n);
    }
}

void TileImageTest::tilePictures()
{
    QFETCH(QString, path);

    const QImage image = zunk::LoadTileImage(path);
    QCOMPARE(image.size(), QSize(16, 16));
    // Pixel for pixel and in the same format as a read that guesses the format.
    QCOMPARE(image, QImage(path));
}

void TileImageTest::refused_data()
{
    QTest::addColumn<QString>("path");

    // The picture is a real one, but in another format; LoadTileImage must not hand it to a PNG
    // reader.
    QTest::newRow("a PNG picture") << QString::fromLatin1(zunk::kWindowIconPng);
    QTest::newRow("no such resource") << QStringLiteral(":/tiles/none.xpm");
}

void TileImageTest::refused()
{
    QFETCH(QString, path);

    QVERIFY(zunk::LoadTileImage(path).isNull());
}

void TileImageTest::cells()
{
    QFETCH(QString, path);

    // Starts as the opposite of what is expected, so the test fails if the loader never writes the
    // flag. The other cell tests do the same.
    bool missing = true;
    const QImage cell = zunk::LoadTileCell(path, &missing);
    QVERIFY(!missing);
    QCOMPARE(cell.format(), QImage::Format_RGB32);
    // The cell may differ from the loaded picture only by its conversion to RGB32.
    QCOMPARE(cell, zunk::LoadTileImage(path).convertToFormat(QImage::Format_RGB32));
}

void TileImageTest::blackCells()
{
    QFETCH(QString, path);

    bool missing = false;
    const QImage cell = zunk::LoadTileCell(path, &missing);
    QVERIFY(missing);
    // A missing picture still gives a full cell of 16 by 16 pixels, not a null image, so a caller
    // can draw it without a special case.
    QImage black(16, 16, QImage::Format_RGB32);
    black.fill(Qt::black);
    QCOMPARE(cell, black);
}

void TileImageTest::ownReaderGivesTheEditorsPixels()
{
    QFETCH(QString, path);

    bool missing = true;
    // The Latin-1 bytes are a temporary that lives until the end of this statement, so the pointer
    // is good for the duration of the call only.
    const zunk::Pixels pixels = zunk::LoadTilePixels(path.toLatin1().constData(), &missing);
    QVERIFY(!missing);
    QCOMPARE(zunk::test::ToQImage(pixels), zunk::LoadTileCell(path));
}

void TileImageTest::ownReaderBlackCells()
{
    QFETCH(QString, path);

    bool missing = false;
    const zunk::Pixels pixels = zunk::LoadTilePixels(path.toLatin1().constData(), &missing);
    QVERIFY(missing);
    // The fill value has alpha FF and colour 000000: opaque black, not a zeroed pixel.
    QCOMPARE(pixels, zunk::Pixels(16, 16, 0xFF000000u));
}

void TileImageTest::ownReaderRefuses_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("read");

    // Two characters a pixel and a comment between the strings read as well as the tile pictures.
    QTest::newRow("two characters a pixel") << QByteArray(
        R"(/* XPM */ static char* x[] = { "2 1 2 2", "a. c #FF0000", "b. c #00ff00", /* row */ "a.b." };)")
                                            << true;
    // Builds the strings of a picture of one pixel, without the C declaration around them. The
    // header gives width, height, number of colours and characters per pixel; one("red", "a")
    // yields "1 1 1 1", "a c red", "a".
    const auto one = [](const char* colour, const char* row) {
        return QByteArray(R"("1 1 1 1", "a c )") + colour + "\", \"" + row + "\"";
    };
    QTest::newRow("well formed") << one("#102030", "a") << true;
    // Colour names and None are valid in XPM, but this reader takes only six hexadecimal digits
    // after the #, so they make the whole picture fail.
    QTest::newRow("named colour") << one("red", "a") << false;
    QTest::newRow("transparent") << one("None", "a") << false;
    QTest::newRow("short colour") << one("#10203", "a") << false;
    QTest::newRow("not hexadecimal") << one("#10203G", "a") << false;
    // The row uses "b" while the colour table defines only "a".
    QTest::newRow("pixel of no colour") << one("#102030", "b") << false;
    QTest::newRow("row too short") << one("#102030", "") << false;
    // The header promises two rows and one follows.
    QTest::newRow("rows missing") << QByteArray(R"("1 2 1 1", "a c #102030", "a")") << false;
    QTest::newRow("header short") << QByteArray(R"("1 1 1", "a c #102030", "a")") << false;
    // The quote that should end the last string is missing, so the text runs out inside it.
    QTest::newRow("string left open") << QByteArray(R"("1 1 1 1", "a c #102030", "a)") << false;
    QTest::newRow("no strings") << QByteArray("static char* x[] = {};") << false;
    QTest::newRow("zero width") << QByteArray(R"("0 1 1 1", "a c #102030", "")") << false;
}

void TileImageTest::ownReaderRefuses()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, read);

    const zunk::Pixels pixels = zunk::ReadXpm(text);
    // A refusal is a null result, so the row's flag must equal "not null".
    QCOMPARE(!pixels.IsNull(), read);
    // Only the two-character row starts with a comment and is a complete XPM file, so it can be
    // compared with Qt's reader. The bare strings of the other good row are checked against a
    // fixed value: #102030 with alpha FF in front.
    if (read && text.startsWith("/*"))
        QCOMPARE(zunk::test::ToQImage(pixels), QImage::fromData(text, "xpm").convertToFormat(QImage::Format_RGB32));
    else if (read)
        QCOMPARE(pixels, zunk::Pixels(1, 1, 0xFF102030u));
}

QTEST_MAIN(TileImageTest)
#include "tst_tileimage.moc"
