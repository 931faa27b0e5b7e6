// The PNG that export writes is, pixel for pixel, what the editor's level view holds in its back
// buffer for the same level of the same ROM, in the plain look and in the symbol look.
#include <QCheckBox>
#include <QTest>

#include "CliRun.h"
#include "EditorWindow.h"
#include "RomFixture.h"

using zunk::test::EditorWindow;
using zunk::test::RomFixture;

class TestPngView : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { CloseRomFile(); }

    void pictureIsTheViewsBackBuffer_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("symbols");
        QTest::addColumn<quint32>("seed");
        QTest::newRow("level 1, plain") << 1 << false << 7u;
        QTest::newRow("level 1, symbols") << 1 << true << 7u;
        QTest::newRow("level 37, plain") << 37 << false << 8u;
        QTest::newRow("level 37, symbols") << 37 << true << 8u;
        QTest::newRow("level 112, plain") << 112 << false << 9u;
        QTest::newRow("level 112, symbols") << 112 << true << 9u;
    }
    void pictureIsTheViewsBackBuffer()
    {
        QFETCH(int, level);
        QFETCH(bool, symbols);
        QFETCH(quint32, seed);

        // The same bytes as the ROM the window opens; exported first, as the store holds one file.
        RomFixture fixture;
        const QString rom = fixture.WriteRom(QStringLiteral("same.nes"), zunk::test::kTypicalRomSize, seed);
        QStringList args{"export", rom, QString::number(level), "-f", "png", "-o", "-"};
        if (symbols)
            args << "--symbols";
        const zunk::test::CliResult result = zunk::test::RunCli(args);
        QCOMPARE(result.err, QString());
        QCOMPARE(result.code, 0);
        QImage picture;
        QVERIFY(picture.loadFromData(result.out, "PNG"));
        QCOMPARE(picture.size(), QSize(448, 384));

        EditorWindow e;
        QVERIFY(e.OpenAndLoad(level, seed));
        QCOMPARE(RomFixture::Read(e.romPath), RomFixture::Read(rom));
        if (symbols)
            QTest::mouseClick(e.w.chk_showsymbols, Qt::LeftButton);
        QCOMPARE(e.w.chk_showsymbols->isChecked(), symbols);
        const QImage view = e.w.pic_level->Surface().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(picture.convertToFormat(QImage::Format_RGB32), view);
    }
};

QTEST_MAIN(TestPngView)
#include "tst_pngview.moc"
