// The tile picture loader: every tile picture reads as the general reader shows it, and nothing
// but XPM is read, so no other image plugin is ever asked.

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

QTEST_MAIN(TileImageTest)
#include "tst_tileimage.moc"
