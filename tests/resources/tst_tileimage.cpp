// The tile picture loader: every tile picture reads as the general reader shows it, and nothing
// but XPM is read, so no other image plugin is ever asked; as a cell it is RGB32, and black where
// there is no picture.

#include <QImage>
#include <QString>
#include <QtTest>

#include "resources/ResourcePaths.h"
#include "resources/TileImage.h"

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
};

void TileImageTest::tilePictures_data()
{
    QTest::addColumn<QString>("path");

    QTest::newRow("block") << QString::fromLatin1(zunk::kBlockImage);
    QTest::newRow("empty") << QString::fromLatin1(zunk::kEmptyImage);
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

    bool missing = true;
    const QImage cell = zunk::LoadTileCell(path, &missing);
    QVERIFY(!missing);
    QCOMPARE(cell.format(), QImage::Format_RGB32);
    QCOMPARE(cell, zunk::LoadTileImage(path).convertToFormat(QImage::Format_RGB32));
}

void TileImageTest::blackCells()
{
    QFETCH(QString, path);

    bool missing = false;
    const QImage cell = zunk::LoadTileCell(path, &missing);
    QVERIFY(missing);
    QImage black(16, 16, QImage::Format_RGB32);
    black.fill(Qt::black);
    QCOMPARE(cell, black);
}

QTEST_MAIN(TileImageTest)
#include "tst_tileimage.moc"
