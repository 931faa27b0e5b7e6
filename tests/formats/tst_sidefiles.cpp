// The files an input names beside it, as the disk holds them: found beside the input (or where an
// absolute name says), refused unread when they are no regular file or too large, each distinct
// file read once for all the inputs, and every one opened listed.
#include <optional>

#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

#include "formats/DiskSideFiles.h"
#include "formats/FormatError.h"

using namespace zunk;

namespace {

class SideFilesTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_dir.emplace();
        QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("maps/sets")));
        Write(QStringLiteral("maps/sets/a.tsx"), "abcdef");
    }

    void readBeside()
    {
        DiskSideFiles files;
        const SideFiles::File file = files.Read(Path(QStringLiteral("maps/level-005.tmx")),
                                                QStringLiteral("maps/level-005.tmx"), QStringLiteral("sets/a.tsx"), 64);
        QCOMPARE(file.path, Path(QStringLiteral("maps/sets/a.tsx")));
        QCOMPARE(file.shownName, QStringLiteral("maps/sets/a.tsx"));
        QCOMPARE(file.bytes, QByteArray("abcdef"));
        QCOMPARE(file.size, 6);
        QCOMPARE(files.FilesRead().size(), std::size_t(1));
        QCOMPARE(files.FilesRead().front().identity, file.identity);

        // An absolute name is the file itself, wherever the input is.
        const SideFiles::File same =
            files.Read(Path(QStringLiteral("level.tmx")), QStringLiteral("level.tmx"), file.path, 64);
        QCOMPARE(same.shownName, file.path);
        QCOMPARE(same.identity, file.identity);
        QCOMPARE(files.FilesRead().size(), std::size_t(1));
    }

    // One file is read once, by whichever name: what a second input finds is what the first read.
    void readOnce()
    {
        DiskSideFiles files;
        const QString map = Path(QStringLiteral("maps/level-001.tmx"));
        files.Read(map, map, QStringLiteral("sets/a.tsx"), 64);
        Write(QStringLiteral("maps/sets/a.tsx"), "ABCDEF"); // the same file, new bytes
        QVERIFY(QFile::link(Path(QStringLiteral("maps/sets/a.tsx")), Path(QStringLiteral("maps/link.tsx"))));
        QCOMPARE(files.Read(map, map, QStringLiteral("link.tsx"), 64).bytes, QByteArray("abcdef"));
        QCOMPARE(files.FilesRead().size(), std::size_t(1));
        // Another import's side files read it afresh.
        QCOMPARE(DiskSideFiles().Read(map, map, QStringLiteral("link.tsx"), 64).bytes, QByteArray("ABCDEF"));
    }

    void tooLargeIsNotRead()
    {
        DiskSideFiles files;
        const QString map = Path(QStringLiteral("maps/level-001.tmx"));
        const SideFiles::File file = files.Read(map, map, QStringLiteral("sets/a.tsx"), 5);
        QCOMPARE(file.size, 6);
        QVERIFY(file.bytes.isEmpty());
        // Opened all the same: it is an input of the command, which may not write it.
        QCOMPARE(files.FilesRead().size(), std::size_t(1));
        // Not kept as read: within a larger limit it is read.
        QCOMPARE(files.Read(map, map, QStringLiteral("sets/a.tsx"), 64).bytes, QByteArray("abcdef"));
    }

    void refused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing") << "sets/none.tsx"
                                 << "no such file";
        QTest::newRow("folder") << "sets"
                                << "it is a folder, not a file";
        QTest::newRow("pipe") << "pipe.tsx"
                              << "it is a pipe, not a file";
        QTest::newRow("through a file") << "sets/a.tsx/b.tsx"
                                        << "a part of its path is not a folder";
    }

    void refused()
    {
        QFETCH(QString, name);
        QFETCH(QString, message);
        QCOMPARE(::mkfifo(QFile::encodeName(Path(QStringLiteral("maps/pipe.tsx"))).constData(), 0600), 0);
        DiskSideFiles files;
        try {
            files.Read(Path(QStringLiteral("maps/level-001.tmx")), QStringLiteral("maps/level-001.tmx"), name, 64);
            QFAIL("read");
        } catch (const FormatError& failure) {
            QCOMPARE(failure.File(), QStringLiteral("maps/") + name);
            QCOMPARE(failure.Message(), message);
        }
        QVERIFY(files.FilesRead().empty());
    }

    // A reader's state lives with the side files: one of each type, for every input they serve.
    void kept()
    {
        DiskSideFiles files;
        files.Kept<int>() = 7;
        files.Kept<QString>() = QStringLiteral("seven");
        QCOMPARE(files.Kept<int>(), 7);
        QCOMPARE(files.Kept<QString>(), QStringLiteral("seven"));
        QCOMPARE(DiskSideFiles().Kept<int>(), 0);
    }

private:
    QString Path(const QString& relative) const { return m_dir->filePath(relative); }

    void Write(const QString& relative, const QByteArray& bytes) const
    {
        QFile file(Path(relative));
        if (!file.open(QIODevice::ReadWrite) || !file.resize(0) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(relative));
    }

    std::optional<QTemporaryDir> m_dir;
};

} // namespace

QTEST_GUILESS_MAIN(SideFilesTest)
#include "tst_sidefiles.moc"
