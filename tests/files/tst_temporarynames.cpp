// Temporary names removed on an interrupting signal: a child process registers a file's name and
// is then sent the signal; the name must be gone and the signal must still end the child.
#include <csignal>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ChildInFolder.h"
#include "files/TemporaryNames.h"

using zunk::TemporaryNames;

class TestTemporaryNames : public QObject {
    Q_OBJECT

private slots:
    void signalRemovesRegisteredNames_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<bool>("ignoredBefore"); // as under nohup
        QTest::addColumn<bool>("released");      // the name became the real file first
        QTest::addColumn<bool>("removed");
        QTest::addColumn<bool>("ends"); // the signal still ends the process

        QTest::newRow("SIGINT") << SIGINT << false << false << true << true;
        QTest::newRow("SIGTERM") << SIGTERM << false << false << true << true;
        QTest::newRow("SIGHUP") << SIGHUP << false << false << true << true;
        QTest::newRow("released name stays") << SIGTERM << false << true << false << true;
        QTest::newRow("SIGHUP ignored under nohup stays ignored") << SIGHUP << true << false << false << false;
    }
    void signalRemovesRegisteredNames()
    {
        QFETCH(int, signal);
        QFETCH(bool, ignoredBefore);
        QFETCH(bool, released);
        QFETCH(bool, removed);
        QFETCH(bool, ends);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const int status = zunk::test::RunChildInFolder(dir, signal, ignoredBefore, [&](int folder) {
            for (const char* name : {".out.nes.tmp", "other"})
                ::close(::openat(folder, name, O_CREAT | O_WRONLY, 0600));
            const int slot = TemporaryNames::Register(folder, ".out.nes.tmp");
            if (released)
                TemporaryNames::Release(slot);
            ::raise(signal);
            ::_exit(slot >= 0 ? 7 : 8);
        });
        QVERIFY(status != -1);
        if (ends) {
            QVERIFY(WIFSIGNALED(status));
            QCOMPARE(WTERMSIG(status), signal);
        } else {
            QVERIFY(WIFEXITED(status));
            QCOMPARE(WEXITSTATUS(status), 7);
        }
        QCOMPARE(QFile::exists(dir.filePath(QStringLiteral(".out.nes.tmp"))), !removed);
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("other"))));
    }
};

QTEST_GUILESS_MAIN(TestTemporaryNames)
#include "tst_temporarynames.moc"
