// Signals during a hold: a child process holds them, is sent one (or two), and ends as the case
// says; the signal must never be lost, nor end the child while it puts back what it wrote.
#include <csignal>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ChildInFolder.h"

#include "files/Interruptions.h"
#include "files/TemporaryNames.h"

using zunk::EndByInterruption;
using zunk::InterruptionHold;
using zunk::TemporaryNames;

namespace {

enum class Then {
    Leave, // the hold ends with the signal not taken: it ends the process then
    Take,  // taken and answered: the process goes on, and a second signal is only noted
};

} // namespace

class TestInterruptions : public QObject {
    Q_OBJECT

private slots:
    void heldSignals_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<int>("then");
        QTest::addColumn<bool>("ignoredBefore"); // as under nohup
        QTest::addColumn<int>("exitCode");       // -1: ended by the signal

        QTest::newRow("SIGINT left to the hold's end") << SIGINT << int(Then::Leave) << false << -1;
        QTest::newRow("SIGTERM left to the hold's end") << SIGTERM << int(Then::Leave) << false << -1;
        QTest::newRow("SIGHUP taken, then ended by it") << SIGHUP << int(Then::Take) << false << -1;
        QTest::newRow("SIGINT taken, then ended by it") << SIGINT << int(Then::Take) << false << -1;
        QTest::newRow("SIGHUP ignored under nohup stays ignored") << SIGHUP << int(Then::Leave) << true << 0;
    }
    void heldSignals()
    {
        QFETCH(int, signal);
        QFETCH(int, then);
        QFETCH(bool, ignoredBefore);
        QFETCH(int, exitCode);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const int status = zunk::test::RunChildInFolder(dir, signal, ignoredBefore, [&](int folder) {
            ::close(::openat(folder, ".out.tmp", O_CREAT | O_WRONLY, 0600));
            TemporaryNames::Register(folder, ".out.tmp");
            {
                const InterruptionHold hold;
                ::raise(signal);
                // Still here, the signal only noted (unless ignored).
                if (InterruptionHold::Noted() != (ignoredBefore ? 0 : signal))
                    ::_exit(3);
                if (then == int(Then::Take)) {
                    if (InterruptionHold::Take() != signal)
                        ::_exit(4);
                    ::raise(signal); // during the putting back: noted, the process goes on
                }
            }
            if (then == int(Then::Take)) {
                ::raise(signal); // after the hold, before the message is out: still only noted
                if (::access(QFile::encodeName(dir.filePath(QStringLiteral(".out.tmp"))).constData(), F_OK) != 0)
                    ::_exit(5); // the writer's own cleanup, not the handler, removes names then
                ::close(::openat(folder, "answered", O_CREAT | O_WRONLY, 0600)); // the message would be out
                EndByInterruption(signal);
                ::_exit(6);
            }
        });
        QVERIFY(status != -1);
        // Neither signal after the first ended the process before it answered.
        QCOMPARE(QFile::exists(dir.filePath(QStringLiteral("answered"))), then == int(Then::Take));
        if (exitCode < 0) {
            QVERIFY2(WIFSIGNALED(status), qPrintable(QStringLiteral("exit %1").arg(WEXITSTATUS(status))));
            QCOMPARE(WTERMSIG(status), signal);
            // Ended by the signal: the temporary names went first.
            QVERIFY(!QFile::exists(dir.filePath(QStringLiteral(".out.tmp"))));
        } else {
            QVERIFY(WIFEXITED(status));
            QCOMPARE(WEXITSTATUS(status), exitCode);
        }
    }
};

QTEST_GUILESS_MAIN(TestInterruptions)
#include "tst_interruptions.moc"
