#include <QDir>
#include <QFile>
#include <QTest>

#include <sys/stat.h>

#include "RomFixture.h"
#include "level/RomFile.h"

using zunk::test::FsPath;
using zunk::test::RomFixture;

class TestRomFile : public QObject {
    Q_OBJECT

private:
    RomFixture m_fixture;

private slots:
    void cleanup() { CloseRomFile(); }

    void opensExistingFilesOnly_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("opens");
        QTest::newRow("regular file") << "file" << true;
        QTest::newRow("empty file") << "empty" << true;
        QTest::newRow("missing file") << "missing" << false;
        QTest::newRow("folder") << "folder" << false;
        QTest::newRow("named pipe") << "fifo" << false;
        QTest::newRow("link to a ROM") << "link" << true;
        QTest::newRow("empty name") << "none" << false;
    }
    void opensExistingFilesOnly()
    {
        QFETCH(QString, kind);
        QFETCH(bool, opens);
        QString path;
        if (kind == "file")
            path = m_fixture.WriteRom("plain.nes");
        else if (kind == "empty")
            path = m_fixture.Write("empty.nes", {});
        else if (kind == "missing")
            path = m_fixture.Path("missing.nes");
        else if (kind == "folder") {
            path = m_fixture.Path("folder.nes");
            QVERIFY(QDir().mkpath(path));
        } else if (kind == "fifo") {
            path = m_fixture.Path("pipe.nes");
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == "link") {
            path = m_fixture.Path("link.nes");
            QVERIFY(QFile::link(m_fixture.WriteRom("target.nes"), path));
        }
        const bool existed = QFileInfo::exists(path);
        QCOMPARE(OpenRomFile(FsPath(path)), opens);
        QCOMPARE(zunk::IsRomFileOpen(), opens);
        QCOMPARE(zunk::LastOpenFailure().empty(), opens);
        QCOMPARE(QFileInfo::exists(path), existed); // never creates a file
    }

    void failedOpenClosesThePreviousFile()
    {
        QVERIFY(OpenRomFile(FsPath(m_fixture.WriteRom("first.nes"))));
        QVERIFY(!OpenRomFile(FsPath(m_fixture.Path("nothing-here.nes"))));
        QVERIFY(!zunk::IsRomFileOpen());
    }

    void readsAndWritesSingleBytes()
    {
        const QByteArray bytes = RomFixture::MakeBytes(1000, 9);
        const QString path = m_fixture.Write("bytes.nes", bytes);
        QVERIFY(OpenRomFile(FsPath(path)));
        QCOMPARE(ReadRomByte(500), std::uint8_t(bytes[500]));
        QCOMPARE(ReadRomByte(999), std::uint8_t(bytes[999]));
        QCOMPARE(ReadRomByte(1000), std::uint8_t(0)); // past the end
        QCOMPARE(ReadRomByte(1u << 31), std::uint8_t(0));
        QVERIFY(WriteRomByte(500, 0x5A).ok());
        QVERIFY(!WriteRomByte(1000, 0x5A).ok()); // would grow the file
        CloseRomFile();
        QByteArray expected = bytes;
        expected[500] = 0x5A;
        QCOMPARE(RomFixture::Read(path), expected);
    }

    void closingTwiceIsHarmless()
    {
        CloseRomFile();
        CloseRomFile();
        QVERIFY(!zunk::IsRomFileOpen());
        QCOMPARE(ReadRomByte(16), std::uint8_t(0));
        QVERIFY(!WriteRomByte(16, 1).ok());
    }

    void unusualNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("spaces") << "my level rom.nes";
        QTest::newRow("non-ASCII") << QString::fromUtf8("Spiel \xC3\xBC\xC3\x9F \xE6\xB3\xA1.NES");
    }
    void unusualNames()
    {
        QFETCH(QString, name);
        const QString path = m_fixture.WriteRom(name);
        QVERIFY(OpenRomFile(FsPath(path)));
        QVERIFY(WriteRomByte(16, 0x42).ok());
        CloseRomFile();
        QCOMPARE(RomFixture::Read(path)[16], char(0x42));
    }
};

QTEST_GUILESS_MAIN(TestRomFile)
#include "tst_romfile.moc"
