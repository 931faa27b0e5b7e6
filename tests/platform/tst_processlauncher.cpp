/*
 * Tests how a command line is split into program and arguments, which files count as ordinary, and
 * how programs are started detached. The splitter runs against made-up lists of existing paths,
 * while QtProcessLauncher works on real files that initTestCase puts into a shared temporary
 * folder. Started programs cannot be watched directly, so the scripts write what they received to
 * files beside themselves and the tests poll for those files. The signal test changes the signal
 * state of the test process itself and must put it back before it can return.
 */
#include <set>
#include <string>

#if !defined(_WIN32)
#include <csignal>

#include <pthread.h>
#include <unistd.h>
#endif

#include <QDir>
#include <QFile>
#include <QMap>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include "platform/CommandLine.h"
#include "platform/QtProcessLauncher.h"

using namespace zunk;

namespace {

// A script that writes its arguments, one a line, to "args" next to itself, then waits
// (for a few seconds at most) until a file "release" appears there.
constexpr char kRecorder[] = "#!/bin/sh\n"
                             "dir=$(dirname \"$0\")\n"
                             "printf '%s\\n' \"$@\" > \"$dir/args.tmp\" && mv \"$dir/args.tmp\" \"$dir/args\"\n"
                             "n=0\n"
                             "while [ ! -e \"$dir/release\" ] && [ $n -lt 100 ]; do sleep 0.05; n=$((n + 1)); done\n";

// A viewer that reports the signal lines of its /proc status, and its parent, to "signals"
// next to itself. The shell hands over to grep, which reads its own status: exec keeps the
// mask and the ignored signals, so the lines are what the launcher handed over. (The shell's
// own status would not do: it blocks signals while it waits for a command.)
constexpr char kSignalReporter[] = "#!/bin/sh\n"
                                   "exec grep -E '^(Sig|PPid)' /proc/self/status > \"$(dirname \"$0\")/signals\"\n";

// Returns false if the file cannot be opened, takes fewer bytes than given or refuses the
// permissions. Setting them explicitly makes the mode independent of the umask.
bool WriteFile(const QString& path, const QByteArray& bytes, QFile::Permissions permissions)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return false;
    // Closing flushes the buffered bytes, so the script is complete before it becomes executable.
    // Linux also refuses to run a file that is still open for writing.
    file.close();
    return file.setPermissions(permissions);
}

std::string Local(const QString& text)
{
    return text.toLocal8Bit().toStdString();
}

} // namespace

class TestProcessLauncher : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void splitsCommandLine_data();
    void splitsCommandLine();
    void ordinaryFile_data();
    void ordinaryFile();
    void startsWithoutWaitingOrShell();
    void reportsWhatCannotStart_data();
    void reportsWhatCannotStart();
    void startsWithCleanSignals();

private:
    // Filled once by initTestCase and shared by the tests after it; the folder is removed together
    // with the test object.
    QTemporaryDir m_dir;
};

void TestProcessLauncher::initTestCase()
{
#if defined(_WIN32)
    // A skip in initTestCase passes over all test functions of the class, not just this one.
    QSKIP("the programs started here are shell scripts");
#endif
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("with space")));
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("folder")));
    const QFile::Permissions rw = QFile::ReadOwner | QFile::WriteOwner;
    // The blank in the folder name makes the later start depend on the splitter finding the
    // program in an unquoted path.
    QVERIFY(WriteFile(m_dir.filePath(QStringLiteral("with space/recorder")), kRecorder, rw | QFile::ExeOwner));
    QVERIFY(WriteFile(m_dir.filePath(QStringLiteral("MSINFO32.EXE")), "x", rw));
    // Same content and mode as the file above, so the leading dot alone must make the difference
    // in ordinaryFile.
    QVERIFY(WriteFile(m_dir.filePath(QStringLiteral(".MSINFO32.EXE")), "x", rw));
    // Written without execute permission, which is why starting it has to fail.
    QVERIFY(WriteFile(m_dir.filePath(QStringLiteral("not-a-program")), "plain text\n", rw));
}

// Program and arguments as they are split without a shell; `files` are the paths that exist.
void TestProcessLauncher::splitsCommandLine_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("parts");

    QTest::newRow("bare name") << "hardinfo" << QStringList{} << QStringList{"hardinfo"};
    QTest::newRow("bare name and arguments") << "  info -a  b " << QStringList{} << QStringList{"info", "-a", "b"};
    // Blanks alone give an empty list, so there is not even a program name.
    QTest::newRow("blank") << " \t " << QStringList{} << QStringList{};
    QTest::newRow("quoted program with blanks")
        << "\"/opt/my tools/info\" -x" << QStringList{} << QStringList{"/opt/my tools/info", "-x"};
    // "/opt/my" is not in the list of files, so the path is extended over the blank to "/opt/my
    // tools/info", which is. The rest is split as usual, and the quotes keep "a b" together.
    QTest::newRow("unquoted path with blanks") << "/opt/my tools/info -x \"a b\"" << QStringList{"/opt/my tools/info"}
                                               << QStringList{"/opt/my tools/info", "-x", "a b"};
    QTest::newRow("unquoted path is the whole line")
        << "/opt/my tools/info" << QStringList{"/opt/my tools/info"} << QStringList{"/opt/my tools/info"};
    // Both candidates exist; the search stops at "/opt/my", and "tools/info" becomes an argument.
    QTest::newRow("shortest path that exists wins")
        << "/opt/my tools/info" << QStringList{"/opt/my", "/opt/my tools/info"} << QStringList{"/opt/my", "tools/info"};
    // With no candidate found, the split falls back to the first blank.
    QTest::newRow("unquoted path that does not exist")
        << "/opt/my tools/info" << QStringList{} << QStringList{"/opt/my", "tools/info"};
    QTest::newRow("relative word is not probed")
        << "my tools/info" << QStringList{"my", "my tools/info"} << QStringList{"my", "tools/info"};
    QTest::newRow("shell characters are plain words")
        << "info ; rm -rf x | y > z" << QStringList{} << QStringList{"info", ";", "rm", "-rf", "x", "|", "y", ">", "z"};
}

void TestProcessLauncher::splitsCommandLine()
{
    QFETCH(QString, command);
    QFETCH(QStringList, files);
    QFETCH(QStringList, parts);

    // Takes the place of the file system: a path exists exactly when the row lists it.
    const auto isFile = [&files](const QString& path) { return files.contains(path); };
    QCOMPARE(SplitCommandLine(command, isFile), parts);
}

void TestProcessLauncher::ordinaryFile_data()
{
    QTest::addColumn<QString>("relative");
    QTest::addColumn<bool>("ordinary");

    QTest::newRow("ordinary file") << "MSINFO32.EXE" << true;
    QTest::newRow("hidden file") << ".MSINFO32.EXE" << false;
    QTest::newRow("folder") << "folder" << false;
    QTest::newRow("missing file") << "missing.exe" << false;
}

void TestProcessLauncher::ordinaryFile()
{
    QFETCH(QString, relative);
    QFETCH(bool, ordinary);

    QtProcessLauncher launcher;
    QCOMPARE(launcher.IsOrdinaryFile(Local(m_dir.filePath(relative))), ordinary);
    // An empty path must be turned down as well, not taken for some folder or file.
    QVERIFY(!launcher.IsOrdinaryFile(std::string()));
}

// The recorder gets its words as they are, shell characters included, and StartDetached
// returns while it still waits for the release file.
void TestProcessLauncher::startsWithoutWaitingOrShell()
{
    const QString folder = m_dir.filePath(QStringLiteral("with space"));
    // Files left from an earlier run would mislead the test: an old "args" would be read at once,
    // and an old "release" would let the recorder end without waiting.
    QFile::remove(folder + QStringLiteral("/args"));
    QFile::remove(folder + QStringLiteral("/release"));

    QtProcessLauncher launcher;
    QVERIFY(launcher.StartDetached(Local(folder + QStringLiteral("/recorder one ; \"two words\" $HOME"))));
    // Lets the recorder leave its loop; otherwise it goes on for 100 sleeps of 0.05 s, about 5
    // seconds.
    QVERIFY(WriteFile(folder + QStringLiteral("/release"), "", QFile::ReadOwner | QFile::WriteOwner));

    QFile args(folder + QStringLiteral("/args"));
    // The recorder writes to args.tmp and renames it, so as soon as "args" exists it is complete.
    QTRY_VERIFY(args.exists());
    QVERIFY(args.open(QIODevice::ReadOnly));
    // The semicolon and $HOME arrive unchanged, which a shell would not have allowed, and the
    // quoted pair is one argument without its quotes.
    QCOMPARE(args.readAll(), QByteArray("one\n;\ntwo words\n$HOME\n"));
}

void TestProcessLauncher::reportsWhatCannotStart_data()
{
    QTest::addColumn<QString>("command");

    QTest::newRow("empty") << QString();
    QTest::newRow("missing program") << m_dir.filePath(QStringLiteral("missing-program"));
    QTest::newRow("missing bare name") << QStringLiteral("zunk-no-such-program-here");
    QTest::newRow("file that is not a program") << m_dir.filePath(QStringLiteral("not-a-program"));
    // A folder exists and may carry execute permission, but it cannot be run.
    QTest::newRow("folder") << m_dir.filePath(QStringLiteral("folder"));
    QTest::newRow("value of another type") << QStringLiteral("&h010203");
}

void TestProcessLauncher::reportsWhatCannotStart()
{
    QFETCH(QString, command);

    QtProcessLauncher launcher;
    // The failure has to be known when StartDetached returns, although the program would run on
    // its own.
    QVERIFY(!launcher.StartDetached(Local(command)));
}

// The program starts with no signal blocked and none ignored, whatever the caller had (the
// editor ignores SIGXFSZ), and is not left as a child of ours.
void TestProcessLauncher::startsWithCleanSignals()
{
#if defined(_WIN32)
    QSKIP("POSIX signals");
#else
    if (!QFile::exists(QStringLiteral("/proc/self/status")))
        QSKIP("the viewer reads its signals from /proc/self/status, which this system does not have");
    const QString folder = m_dir.filePath(QStringLiteral("signals viewer"));
    QVERIFY(QDir().mkpath(folder));
    const QString viewer = folder + QStringLiteral("/hardinfo2");
    QVERIFY(WriteFile(viewer, kSignalReporter, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    // Ignored signals and the blocked mask both survive exec, so a launcher that did nothing about
    // them would pass this state on to the viewer.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    struct sigaction oldXfsz {};
    struct sigaction oldHup {};
    QCOMPARE(::sigaction(SIGXFSZ, &ignore, &oldXfsz), 0);
    QCOMPARE(::sigaction(SIGHUP, &ignore, &oldHup), 0);
    sigset_t blocked;
    sigemptyset(&blocked);
    for (const int number : {SIGTERM, SIGINT, SIGQUIT, SIGUSR1})
        sigaddset(&blocked, number);
    sigset_t oldMask;
    // pthread_sigmask returns the error number itself and does not set errno; 0 is success.
    QCOMPARE(::pthread_sigmask(SIG_BLOCK, &blocked, &oldMask), 0);

    QtProcessLauncher launcher;
    // The result is kept and checked only after the three calls that restore the signals. A
    // failing QVERIFY returns at once and would leave the test process with signals blocked and
    // ignored.
    const bool started = launcher.StartDetached(Local(viewer));
    ::pthread_sigmask(SIG_SETMASK, &oldMask, nullptr);
    ::sigaction(SIGXFSZ, &oldXfsz, nullptr);
    ::sigaction(SIGHUP, &oldHup, nullptr);
    QVERIFY(started);

    const auto readReport = [&folder] {
        QFile report(folder + QStringLiteral("/signals"));
        return report.open(QIODevice::ReadOnly) ? report.readAll() : QByteArray();
    };
    QByteArray text;
    // The shell creates the file before grep has written to it, so existence is not enough. SigCgt
    // is the last of the wanted lines in the status file, and the newline shows that it is whole.
    QTRY_VERIFY((text = readReport()).contains("SigCgt:") && text.endsWith('\n'));
    QMap<QString, QString> lines;
    for (const QByteArray& line : text.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        // The text ends in a newline, so the last piece of the split is empty and has no colon; it
        // is dropped here.
        if (colon > 0)
            lines.insert(QString::fromLatin1(line.left(colon)), QString::fromLatin1(line.mid(colon + 1)).trimmed());
    }
    // The mask is hexadecimal, with signal n at bit n-1. On common Linux systems the four signals
    // blocked above, 15, 2, 3 and 10, would show as 4206 at the end if they leaked through.
    QCOMPARE(lines.value(QStringLiteral("SigBlk")), QStringLiteral("0000000000000000"));
    QCOMPARE(lines.value(QStringLiteral("SigIgn")), QStringLiteral("0000000000000000"));
    // Needed before the comparison: a missing line would give an empty string, which differs from
    // any process id and would pass.
    QVERIFY(lines.contains(QStringLiteral("PPid")));
    // exec keeps the process id and the parent, so grep's parent is that of the started program.
    QVERIFY(lines.value(QStringLiteral("PPid")) != QString::number(::getpid()));
#endif
}

QTEST_GUILESS_MAIN(TestProcessLauncher)
#include "tst_processlauncher.moc"
