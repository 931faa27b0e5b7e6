// The built zunk-cli as a user runs it, with no display at all: --help for the program and each
// command, --version, and the exit codes 0, 1 and 2 with messages on standard error.
#include <csignal>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include "ProcessRun.h"
#include "RomFixture.h"

#include <signal.h>
#include <unistd.h>

using zunk::test::RomFixture;

namespace {

using Run = zunk::test::ProcessRun;

// Runs one command to its end with a changed environment and hands the finished process to
// FinishRun. The defaults suit most tests: the program itself, output captured, input empty. A
// test that needs a wrapper such as prlimit or setpriv passes the wrapper as program and puts the
// path of zunk-cli in the arguments.
Run RunProgram(const QStringList& arguments, const QString& program = QStringLiteral(ZUNK_CLI),
               const QString& standardOutput = QString(), const QString& standardInput = QString())
{
    QProcess process;
    // With a file as standard output nothing reaches the process object, so the caller can judge
    // such a run only by its code and standard error.
    if (!standardOutput.isEmpty())
        process.setStandardOutputFile(standardOutput);
    // The null device gives the child end of file at once. Left alone, QProcess would connect a
    // pipe that stays open, and a command reading "-" could wait on it for good.
    process.setStandardInputFile(standardInput.isEmpty() ? QProcess::nullDevice() : standardInput);
    QProcessEnvironment env = zunk::test::WithoutDisplay();
    // Wayland clients look for their display socket in this directory, so it goes along with the
    // display variables.
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    return zunk::test::FinishRun(process);
}

// Two ROMs, and what the writing commands take beside them: the patch p.bps from a to b, and a
// level-005.bin.
struct WritingFixture {
    // The members below are initialised in the order they are declared: a and b write through f,
    // and original reads the file a has just written. Moving f or a down would use them before
    // they exist.
    RomFixture f;
    QString a = f.WriteRom(QStringLiteral("a.nes"), zunk::test::kTypicalRomSize, 1);
    QString b = f.WriteRom(QStringLiteral("b.nes"), zunk::test::kTypicalRomSize, 2);
    // The bytes of a before any command has run, to tell afterwards whether the ROM was touched.
    QByteArray original = RomFixture::Read(a);
    // QDir drops a trailing slash, so "@dir/out.nes" is filled in with a single one. That matters
    // where a whole message is compared with the filled text.
    QString dir = QDir(f.Path(QString())).path();

    // Returns false when the patch could not be made, for the caller to check with QVERIFY, which
    // can end only the function it stands in. Call it before listing the directory and before any
    // command that reads p.bps or level-005.bin.
    bool MakeInputs()
    {
        f.Write(QStringLiteral("level-005.bin"), QByteArray(336, '\x5A'));
        return RunProgram({"patch", "create", a, b, "-o", f.Path(QStringLiteral("p.bps"))}).code == 0;
    }
    // "@a", "@b" and "@dir" in the text as the fixture's paths.
    QString Filled(QString text) const
    {
        // The text is taken by value, so the table's own string stays as it was. Any "@a" is
        // replaced wherever it stands, so a new placeholder must not begin with "@a" or "@b".
        return text.replace(QLatin1String("@a"), a).replace(QLatin1String("@b"), b).replace(QLatin1String("@dir"), dir);
    }
    void Fill(QStringList& texts) const
    {
        for (QString& text : texts)
            text = Filled(text);
    }
};

} // namespace

// Qt Test calls each function once per row of the table its _data partner builds, and QFETCH picks
// the columns by name. The tables are built before a test body has made its ROMs, so they hold
// placeholders such as "@a" that the body replaces with real paths. Each body that needs files
// makes its own fixture, so no row sees what another has written.
class TestProgram : public QObject {
    Q_OBJECT

private slots:
    void helpEverywhere_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("usage");
        QTest::newRow("program") << QStringList{"--help"} << "Usage: zunk-cli [OPTIONS] SUBCOMMAND";
        QTest::newRow("program, -h") << QStringList{"-h"} << "Usage: zunk-cli [OPTIONS] SUBCOMMAND";
        for (const char* command : {"info", "export", "import", "render", "diff"})
            QTest::newRow(command) << QStringList{command, "--help"}
                                   << QStringLiteral("Usage: zunk-cli %1 [OPTIONS]").arg(command);
    }
    // The rows with two arguments are those of a single command. For "info --help" the example
    // looked for is "  zunk-cli info ", with two spaces in front, which the usage line cannot
    // satisfy because it has only one space after "Usage:".
    void helpEverywhere()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, usage);
        const Run run = RunProgram(args);
        QCOMPARE(run.code, 0);
        QCOMPARE(run.err, QByteArray());
        QVERIFY2(run.out.contains(usage.toUtf8()), run.out.constData());
        // Each command's help ends with an example of it.
        if (args.size() == 2)
            QVERIFY2(run.out.contains("  zunk-cli " + args.first().toUtf8() + ' '), run.out.constData());
    }

    void version()
    {
        const Run run = RunProgram({"--version"});
        QCOMPARE(run.code, 0);
        QVERIFY2(run.out.startsWith("zunk-cli ") && run.out.endsWith('\n'), run.out.constData());
    }

    void exitCodes_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        // The rows spell out QByteArray because a bare string literal would be stored as a QString
        // and not fit this column.
        QTest::addColumn<QByteArray>("message"); // start of standard error; empty: nothing there
        QTest::newRow("diff, equal") << QStringList{"diff", "@a", "@a"} << 0 << QByteArray();
        // A difference is a result and not a failure: code 1 comes with an empty standard error,
        // while the missing file in the next row gives 2 and a message.
        QTest::newRow("diff, different") << QStringList{"diff", "@a", "@b"} << 1 << QByteArray();
        QTest::newRow("diff, a file missing")
            << QStringList{"diff", "@a", "@dir/none.nes"} << 2 << QByteArray("zunk-cli: ");
        QTest::newRow("info") << QStringList{"info", "@a"} << 0 << QByteArray();
        QTest::newRow("render to standard output")
            << QStringList{"render", "@a", "1-2", "-o", "-"} << 0 << QByteArray();
        QTest::newRow("no command") << QStringList{} << 2 << QByteArray("zunk-cli: ");
        QTest::newRow("unknown command") << QStringList{"frobnicate"} << 2
                                         << QByteArray("zunk-cli: 'frobnicate' is not a command");
        QTest::newRow("unknown option") << QStringList{"info", "@a", "--colour"} << 2 << QByteArray("zunk-cli: ");
        QTest::newRow("missing argument") << QStringList{"export", "@a"} << 2 << QByteArray("zunk-cli: ");
        QTest::newRow("bad level list") << QStringList{"export", "@a", "1-200", "-o", "-"} << 2
                                        << QByteArray("zunk-cli: levels: '1-200': levels are numbered 1 to 112");
    }
    void exitCodes()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QByteArray, message);
        RomFixture f;
        const QString a = f.WriteRom(QStringLiteral("a.nes"), zunk::test::kTypicalRomSize, 1);
        const QString b = f.WriteRom(QStringLiteral("b.nes"), zunk::test::kTypicalRomSize, 2);
        for (QString& arg : args)
            arg.replace(QLatin1String("@a"), a)
                .replace(QLatin1String("@b"), b)
                .replace(QLatin1String("@dir"), f.Path(QString()));
        const Run run = RunProgram(args);
        QCOMPARE(run.code, code);
        // An empty message demands silence on standard error. Checking it with startsWith would
        // pass on any text, since every text starts with the empty one.
        if (message.isEmpty())
            QCOMPARE(run.err, QByteArray());
        else
            QVERIFY2(run.err.startsWith(message), run.err.constData());
        // "-o -" sends the picture itself to standard output, so the output must begin with the
        // PNG signature and no report may come before it.
        if (args.contains(QStringLiteral("render")))
            QVERIFY(run.out.startsWith("\x89PNG\r\n\x1A\n"));
        // Only the row comparing a with b expects 1. Its ROMs come from seeds 1 and 2, and the
        // first difference is expected in the very first cell of level 1.
        if (code == 1)
            QVERIFY(run.out.startsWith("level 1 row 0 column 0: "));
    }

    // A mistake in a command's arguments points to that command's own help.
    void usageErrorsPointToTheirHelp_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("help");
        QTest::newRow("no command") << QStringList{} << "zunk-cli --help";
        QTest::newRow("render --scale 0")
            << QStringList{"render", "@a", "--scale", "0", "-o", "-"} << "zunk-cli render --help";
        QTest::newRow("export without levels") << QStringList{"export", "@a"} << "zunk-cli export --help";
        QTest::newRow("info, unknown option") << QStringList{"info", "@a", "--colour"} << "zunk-cli info --help";
        QTest::newRow("patch without its command") << QStringList{"patch"} << "zunk-cli patch --help";
        // The help named is that of the innermost command, "patch apply" and not "patch". The ROM
        // also takes the patch's place here, as the row is about the missing -o and not about what
        // the file holds.
        QTest::newRow("patch apply without -o")
            << QStringList{"patch", "apply", "@a", "@a"} << "zunk-cli patch apply --help";
    }
    void usageErrorsPointToTheirHelp()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, help);
        RomFixture f;
        const QString a = f.WriteRom(QStringLiteral("a.nes"), zunk::test::kTypicalRomSize, 1);
        args.replaceInStrings(QStringLiteral("@a"), a);
        const Run run = RunProgram(args);
        QCOMPARE(run.code, 2);
        // The end is compared with its closing bracket and newline, so the pointer to the help
        // must be the last thing printed.
        QVERIFY2(run.err.startsWith("zunk-cli: ") && run.err.endsWith(" (see " + help.toUtf8() + ")\n"),
                 run.err.constData());
    }

    // "-" as the level file is standard input, whatever it is connected to; it is still never the ROM.
    void importFromStandardInput_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("input"); // the file standard input reads
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message"); // standard error, or the report on standard output
        QTest::newRow("text") << QStringList{"import", "@a", "5", "-", "-f", "txt"} << "@dir/level.txt" << 0
                              << "level 5: ";
        QTest::newRow("raw bytes") << QStringList{"import", "@a", "5", "-", "-f", "bin"} << "@dir/level.bin" << 0
                                   << "level 5: ";
        QTest::newRow("no format") << QStringList{"import", "@a", "5", "-"} << "@dir/level.txt" << 2
                                   << "zunk-cli: standard input: has no extension to tell its format; name it with -f";
        QTest::newRow("standard input is the ROM")
            << QStringList{"import", "@a", "5", "-", "-f", "bin"} << "@a" << 2 << "zunk-cli: standard input: ";
    }
    void importFromStandardInput()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, input);
        QFETCH(int, code);
        QFETCH(QString, message);
        RomFixture f;
        const QString a = f.WriteRom(QStringLiteral("a.nes"), zunk::test::kTypicalRomSize, 1);
        const QByteArray original = RomFixture::Read(a);
        QByteArray rows;
        // Row r repeats one hex digit 28 times: row 0 is all 0, row 15 all F, row 16 all 0 again
        // and row 23 all 7. That makes 24 * 28 = 672 digits, as many as the 336 bytes of level.bin
        // hold at two digits a byte.
        for (int r = 0; r < 24; ++r)
            rows += QByteArray(28, "0123456789ABCDEF"[r % 16]) + '\n';
        f.Write(QStringLiteral("level.txt"), rows);
        f.Write(QStringLiteral("level.bin"), QByteArray(336, '\x5A'));
        args.replaceInStrings(QStringLiteral("@a"), a);
        // For the last row this turns the input into the path of the ROM, so the child reads as
        // its level the same file it is asked to change.
        input.replace(QLatin1String("@a"), a).replace(QLatin1String("@dir"), f.Path(QString()));

        const Run run = RunProgram(args, QStringLiteral(ZUNK_CLI), QString(), input);
        QCOMPARE(run.code, code);
        // The report of a successful import goes to standard output and an error to standard
        // error, so the code decides which of them is searched.
        QVERIFY2((code == 0 ? run.out : run.err).startsWith(message.toUtf8()), run.err.constData());
        // Both sides are truth values: the ROM must have changed exactly when the code is 0. This
        // relies on the imported level differing from what the seeded ROM held there.
        QCOMPARE(RomFixture::Read(a) != original, code == 0);
    }

    // Under a file-size limit (ulimit -f) a write past it fails with "File too large" and the command
    // reports it and cleans up, instead of SIGXFSZ ending it mid-write with a temporary file left.
    void fileTooLarge_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("output"); // must not appear; empty: the ROM is written in place
        QTest::newRow("patch apply") << QStringList{"patch", "apply", "@a", "@dir/p.bps", "-o", "@dir/out.nes"}
                                     << "out.nes";
        QTest::newRow("patch create") << QStringList{"patch", "create", "@a", "@b", "-o", "@dir/new.bps"} << "new.bps";
        QTest::newRow("render") << QStringList{"render", "@a", "1", "-o", "@dir/atlas.png"} << "atlas.png";
        QTest::newRow("export") << QStringList{"export", "@a", "5", "-f", "bin", "-o", "@dir/five.bin"} << "five.bin";
        QTest::newRow("import into the ROM past the limit")
            << QStringList{"import", "@a", "5", "@dir/level-005.bin"} << QString();
    }
    void fileTooLarge()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, output);
        if (QStandardPaths::findExecutable(QStringLiteral("prlimit")).isEmpty())
            QSKIP("prlimit is not installed");
        WritingFixture w;
        QVERIFY(w.MakeInputs());
        w.Fill(args);
        // Listed after MakeInputs, so p.bps and level-005.bin belong to the expected state. Hidden
        // files are included, or a temporary file whose name starts with a dot would go unnoticed.
        const QStringList before = QDir(w.dir).entryList(QDir::Files | QDir::Hidden);

        // prlimit sets the limit in bytes and then runs the command that follows. 300 lies below
        // even the smallest output here, the 336 bytes of a raw level. The limit applies to files
        // and not to pipes, so the message still arrives. MakeInputs runs without it, or p.bps
        // could not be made.
        const Run run = RunProgram(QStringList{"--fsize=300", QStringLiteral(ZUNK_CLI)} + args, "prlimit");
        QCOMPARE(run.code, 2);
        QVERIFY2(run.err.startsWith("zunk-cli: ") && run.err.contains("File too large"), run.err.constData());
        QCOMPARE(QDir(w.dir).entryList(QDir::Files | QDir::Hidden), before);
        QCOMPARE(RomFixture::Read(w.a), w.original);
        if (!output.isEmpty())
            QVERIFY(!QFile::exists(w.f.Path(output)));
    }

    // Standard output that fails after the write (a full disk behind it) is trouble, and the
    // message says the write was made all the same.
    void standardOutputFailsAfterTheWrite_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("written"); // what the message says was written
        QTest::newRow("import") << QStringList{"import", "@a", "5", "@dir/level-005.bin"} << "level 5 of @a written";
        QTest::newRow("patch apply") << QStringList{"patch", "apply", "@a", "@dir/p.bps", "-o", "@dir/out.nes"}
                                     << "@dir/out.nes was written";
        QTest::newRow("patch create") << QStringList{"patch", "create", "@a", "@b", "-o", "@dir/new.bps"}
                                      << "@dir/new.bps was written";
    }
    void standardOutputFailsAfterTheWrite()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, written);
        // Every write to this Linux device fails as if the disk were full, though opening it
        // succeeds.
        if (!QFileInfo::exists(QStringLiteral("/dev/full")))
            QSKIP("no /dev/full");
        WritingFixture w;
        QVERIFY(w.MakeInputs());
        // The expected text holds placeholders too, as the message names the real path and is
        // compared as a whole below.
        written = w.Filled(written);
        w.Fill(args);

        const Run run = RunProgram(args, QStringLiteral(ZUNK_CLI), QStringLiteral("/dev/full"));
        QCOMPARE(run.code, 2);
        QCOMPARE(QString::fromUtf8(run.err), "zunk-cli: standard output could not be written; " + written + "\n");
        // An import changes the ROM in place and has no -o. The two patch rows both have one, so
        // the argument after it exists and names the new file.
        if (args.first() == QLatin1String("import"))
            QVERIFY(RomFixture::Read(w.a) != w.original);
        else
            QVERIFY(QFile::exists(args.at(args.indexOf(QStringLiteral("-o")) + 1)));
    }

    // An export interrupted anywhere leaves every file whole or as it was, and no temporary file:
    // the signal arrives at delays spread over one run, while files are made, flushed and renamed.
    void interruptedExportLeavesNoTemporaryFile_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGHUP") << SIGHUP;
    }
    void interruptedExportLeavesNoTemporaryFile()
    {
        QFETCH(int, signal);
        RomFixture f;
        const QString rom = f.WriteRom(QStringLiteral("game.nes"), zunk::test::kTypicalRomSize, 4);
        const QString out = f.Path(QStringLiteral("out"));
        const QStringList args{"export", rom, "all", "-f", "bin", "-o", out, "--force"};
        QElapsedTimer timer;
        timer.start();
        // This run is left to finish. It gives both the time to spread the signals over and the
        // full set of files. With --force the later rounds write over those files, so the listing
        // should be the same wherever a round is cut off.
        QCOMPARE(RunProgram(args).code, 0);
        // At least one millisecond, so that the delays cannot all shrink to nothing.
        const qint64 runMicroseconds = std::max<qint64>(timer.nsecsElapsed() / 1000, 1000);
        const QStringList names = QDir(out).entryList(QDir::Files | QDir::Hidden | QDir::System);
        // The delay grows by a twelfth of the measured run each round: for 24000 microseconds it
        // is 0, 2000, 4000 and so on up to 22000.
        for (int round = 0; round < 12; ++round) {
            // RunProgram returns only once the command has ended, so the process is started here
            // directly to have its id while it runs.
            QProcess process;
            process.start(QStringLiteral(ZUNK_CLI), args);
            QVERIFY(process.waitForStarted());
            ::usleep(static_cast<useconds_t>(runMicroseconds * round / 12));
            ::kill(static_cast<pid_t>(process.processId()), signal);
            // The exit code is left unchecked, since a round may end by the signal or complete
            // before it comes. Waiting is still needed: the directory may be listed only when
            // nothing writes to it any more.
            QVERIFY(process.waitForFinished(60000));
            QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden | QDir::System), names);
        }
    }

    // A ROM the user may only read: root is made an ordinary user for the run, as root may write
    // any file, and the ROM keeps its owner's write bit, so the operating system itself refuses
    // the write; an ordinary user's own ROM without any write bit is refused before it is opened.
    void readOnlyRomIsLeftAsItWas()
    {
        RomFixture f;
        const QString rom = f.WriteRom(QStringLiteral("game.nes"), zunk::test::kTypicalRomSize, 3);
        const QByteArray original = RomFixture::Read(rom);
        const QString text = f.Path(QStringLiteral("level-005.txt"));
        QByteArray rows;
        for (int r = 0; r < 24; ++r)
            rows += QByteArray(28, "0123456789ABCDEF"[r % 16]) + '\n';
        f.Write(QStringLiteral("level-005.txt"), rows);
        // Others may enter and read the directory but not write in it. A temporary directory is
        // usually closed to everyone but its owner, and then the user the command runs as could
        // not even reach the ROM.
        QVERIFY(QFile::setPermissions(QFileInfo(rom).absolutePath(),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                          | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
        const bool root = ::geteuid() == 0;
        // Gives mode 0644 when run as root and 0444 otherwise. In both cases the user running the
        // command can read the ROM and not write it.
        QVERIFY(QFile::setPermissions(rom, QFile::ReadOwner | (root ? QFile::WriteOwner : QFile::Permissions())
                                               | QFile::ReadGroup | QFile::ReadOther));
        QVERIFY(QFile::setPermissions(text, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));

        QStringList args{"import", rom, "5", text};
        QString program = QStringLiteral(ZUNK_CLI);
        if (::geteuid() == 0) {
            if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
                QSKIP("running as root without setpriv to become an ordinary user");
            args.prepend(program);
            // The command becomes setpriv, its options, "--", the path of zunk-cli and then the
            // import. The program has to be prepended first so that it lands right after "--",
            // which ends setpriv's own options. Clearing the groups drops those inherited from
            // root, which could still grant access.
            args = QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", "--"} + args;
            program = QStringLiteral("setpriv");
        }
        const Run run = RunProgram(args, program);
        QCOMPARE(run.code, 2);
        // The two cases fail at different points, hence the two texts: after root's change of user
        // the write itself fails, while an ordinary user's ROM is refused up front.
        QVERIFY2(run.err.startsWith("zunk-cli: ")
                     && run.err.contains(root ? "level 5 was not written: " : "game.nes: is read-only; nothing was "),
                 run.err.constData());
        QCOMPARE(RomFixture::Read(rom), original);
    }
};

// Starts a QCoreApplication instead of a GUI one, so the test program needs no display either.
QTEST_GUILESS_MAIN(TestProgram)
#include "tst_program.moc"
