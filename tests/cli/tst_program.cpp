// The built zunk-cli as a user runs it, with no display at all: --help for the program and each
// command, --version, and the exit codes 0, 1 and 2 with messages on standard error.
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include "RomFixture.h"

#include <unistd.h>

using zunk::test::RomFixture;

namespace {

struct Run {
    int code = -1;
    QByteArray out;
    QByteArray err;
};

Run RunProgram(const QStringList& arguments, const QString& program = QStringLiteral(ZUNK_CLI))
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_RUNTIME_DIR"})
        env.remove(QString::fromLatin1(name));
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    Run run;
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.code = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

} // namespace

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
        QTest::addColumn<QByteArray>("message"); // start of standard error; empty: nothing there
        QTest::newRow("diff, equal") << QStringList{"diff", "@a", "@a"} << 0 << QByteArray();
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
        if (message.isEmpty())
            QCOMPARE(run.err, QByteArray());
        else
            QVERIFY2(run.err.startsWith(message), run.err.constData());
        if (args.contains(QStringLiteral("render")))
            QVERIFY(run.out.startsWith("\x89PNG\r\n\x1A\n"));
        if (code == 1)
            QVERIFY(run.out.startsWith("level 1 row 0 column 0: "));
    }

    // A ROM the user may only read, refused by the operating system itself: root is made an
    // ordinary user for the run, as root may write any file.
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
        QVERIFY(QFile::setPermissions(QFileInfo(rom).absolutePath(),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                          | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
        QVERIFY(QFile::setPermissions(rom, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        QVERIFY(QFile::setPermissions(text, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));

        QStringList args{"import", rom, "5", text};
        QString program = QStringLiteral(ZUNK_CLI);
        if (::geteuid() == 0) {
            if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
                QSKIP("running as root without setpriv to become an ordinary user");
            args.prepend(program);
            args = QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", "--"} + args;
            program = QStringLiteral("setpriv");
        }
        const Run run = RunProgram(args, program);
        QCOMPARE(run.code, 2);
        QVERIFY2(run.err.startsWith("zunk-cli: ") && run.err.contains("level 5 was not written: "),
                 run.err.constData());
        QCOMPARE(RomFixture::Read(rom), original);
    }
};

QTEST_GUILESS_MAIN(TestProgram)
#include "tst_program.moc"
