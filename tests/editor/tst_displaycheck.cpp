/*
 * Checks the decision that a graphical display is missing, first as a function and then as the
 * behaviour of the program. For the function, each table row gives an environment as text, which
 * Parse turns into a map; Check hands that map to zunk::MissingDisplay as a lookup function beside
 * a made-up command line. For the program, a child process is started with an environment built
 * from nothing, and its output and exit code are compared. Each test run makes its own temporary
 * folder, so no row sees files left by another.
 */
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include "platform/DisplayCheck.h"

namespace {

using Environment = std::map<std::string, std::string>;

// Environment variables as "NAME=value" pairs, a runtime folder (with or without a Wayland
// socket in it) standing in for the user's.
Environment Parse(const QString& pairs, const QString& runtime)
{
    Environment env;
    // Pairs are split at spaces, so a value written in a row cannot hold one. The name ends at the
    // first equals sign, and "DISPLAY=" stores an empty value, which the lookup tells apart from a
    // variable that is not there.
    for (const QString& pair : pairs.split(u' ', Qt::SkipEmptyParts)) {
        const qsizetype equals = pair.indexOf(u'=');
        QString value = pair.mid(equals + 1);
        // Replaced after the split, so a folder path with a space in it stays in one value.
        value.replace(QStringLiteral("@runtime"), runtime);
        env[pair.left(equals).toStdString()] = value.toStdString();
    }
    return env;
}

// Calls the check as main would, with the program's name ahead of the arguments; std::nullopt
// means nothing is missing.
std::optional<std::string> Check(const Environment& env, const QStringList& arguments)
{
    std::vector<std::string> storage{"zunk"};
    for (const QString& argument : arguments)
        storage.push_back(argument.toStdString());
    // The pointers are taken only once storage is complete: growing the vector moves its strings,
    // which would leave earlier pointers dangling.
    std::vector<const char*> argv;
    for (const std::string& s : storage)
        argv.push_back(s.c_str());
    // The count is the only bound, since no null pointer follows the last argument. The lookup
    // answers null for an unset name, as getenv does, and otherwise points into env, which
    // outlives the call.
    return zunk::MissingDisplay(static_cast<int>(argv.size()), argv.data(), [&env](const char* name) -> const char* {
        const auto found = env.find(name);
        return found == env.end() ? nullptr : found->second.c_str();
    });
}

} // namespace

// Whether the editor can start is decided before the toolkit, which would abort without a
// display; the decision must follow the toolkit's own choice of window system.
class TestDisplayCheck : public QObject {
    Q_OBJECT

private slots:
    void missingDisplay_data()
    {
        QTest::addColumn<QString>("environment");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("waylandSocket");
        QTest::addColumn<QString>("missing"); // empty: the program may start
        const QStringList none;
        const QStringList xcb{QStringLiteral("-platform"), QStringLiteral("xcb")};
        QTest::newRow("nothing set") << QString() << none << false << QStringLiteral("DISPLAY");
        QTest::newRow("DISPLAY empty") << QStringLiteral("DISPLAY=") << none << false << QStringLiteral("DISPLAY");
        QTest::newRow("DISPLAY") << QStringLiteral("DISPLAY=:0") << none << false << QString();
        QTest::newRow("WAYLAND_DISPLAY") << QStringLiteral("WAYLAND_DISPLAY=wayland-1") << none << false << QString();
        // No display variable is set here: the wayland-0 entry in the runtime folder is enough.
        QTest::newRow("Wayland's default socket")
            << QStringLiteral("XDG_RUNTIME_DIR=@runtime") << none << true << QString();
        QTest::newRow("runtime folder without a socket")
            << QStringLiteral("XDG_RUNTIME_DIR=@runtime") << none << false << QStringLiteral("DISPLAY");
        QTest::newRow("xcb asked for, only Wayland there")
            << QStringLiteral("QT_QPA_PLATFORM=xcb WAYLAND_DISPLAY=wayland-0") << none << false
            << QStringLiteral("DISPLAY");
        QTest::newRow("wayland asked for, only X there") << QStringLiteral("QT_QPA_PLATFORM=wayland DISPLAY=:0") << none
                                                         << false << QStringLiteral("WAYLAND_DISPLAY");
        QTest::newRow("wayland-egl asked for")
            << QStringLiteral("QT_QPA_PLATFORM=wayland-egl") << none << false << QStringLiteral("WAYLAND_DISPLAY");
        // One usable entry is enough for a list. With neither usable, as in the next row, the
        // variable of the first entry is reported.
        QTest::newRow("a list falls back to X")
            << QStringLiteral("QT_QPA_PLATFORM=wayland;xcb DISPLAY=:0") << none << false << QString();
        QTest::newRow("a list with neither")
            << QStringLiteral("QT_QPA_PLATFORM=wayland;xcb") << none << false << QStringLiteral("WAYLAND_DISPLAY");
        QTest::newRow("options after the name")
            << QStringLiteral("QT_QPA_PLATFORM=xcb:nodbus") << none << false << QStringLiteral("DISPLAY");
        QTest::newRow("offscreen needs no display")
            << QStringLiteral("QT_QPA_PLATFORM=offscreen") << none << false << QString();
        QTest::newRow("a framebuffer needs no display")
            << QStringLiteral("QT_QPA_PLATFORM=linuxfb") << none << false << QString();
        QTest::newRow("the command line before the variable")
            << QStringLiteral("QT_QPA_PLATFORM=offscreen") << xcb << false << QStringLiteral("DISPLAY");
        QTest::newRow("--platform") << QString()
                                    << QStringList{QStringLiteral("--platform"), QStringLiteral("offscreen")} << false
                                    << QString();
        // The option is the last argument, so there is no name to read after it and the outcome is
        // that of the default platform.
        QTest::newRow("-platform without a name")
            << QString() << QStringList{QStringLiteral("-platform")} << false << QStringLiteral("DISPLAY");
    }
    void missingDisplay()
    {
        QFETCH(QString, environment);
        QFETCH(QStringList, arguments);
        QFETCH(bool, waylandSocket);
        QFETCH(QString, missing);
        QTemporaryDir runtime;
        QVERIFY(runtime.isValid());
        // An ordinary empty file takes the socket's place, so these rows need no Wayland server.
        if (waylandSocket) {
            QFile socket(runtime.filePath(QStringLiteral("wayland-0")));
            QVERIFY(socket.open(QIODevice::WriteOnly));
        }
        const auto result = Check(Parse(environment, runtime.path()), arguments);
        // A result of std::nullopt becomes the empty string that the column uses for "may start".
        QCOMPARE(QString::fromStdString(result.value_or(std::string())), missing);
    }

    // The program itself, started as a user would without a display: one line that says what
    // is missing and exit code 1, not the toolkit's abort.
    void programWithoutDisplay_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("line");
        QTest::newRow("X11, the default")
            << QString()
            << QStringLiteral("zunk: no graphical display (DISPLAY is not set); ZUNK is a desktop program\n");
        QTest::newRow("Wayland asked for")
            << QStringLiteral("wayland")
            << QStringLiteral("zunk: no graphical display (WAYLAND_DISPLAY is not set); ZUNK is a desktop program\n");
    }
    void programWithoutDisplay()
    {
        QFETCH(QString, platform);
        QFETCH(QString, line);
        QTemporaryDir home;
        QVERIFY(home.isValid());
        QVERIFY(QDir(home.path()).mkdir(QStringLiteral("runtime")));
        // Starts empty instead of copying the session's variables, so a DISPLAY set where the
        // tests run cannot reach the program.
        QProcessEnvironment env;
        env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
        env.insert(QStringLiteral("HOME"), home.path());
        // The folder exists but holds no wayland-0, so the default socket is not found either.
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("runtime")));
        env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        // The first row leaves the variable unset rather than setting it to an empty value.
        if (!platform.isEmpty())
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
        QProcess zunk;
        zunk.setProcessEnvironment(env);
        zunk.setWorkingDirectory(home.path());
        zunk.start(QStringLiteral(ZUNK_PROGRAM), QStringList());
        // Also fails when the program could not be started, not just after 20 seconds.
        QVERIFY2(zunk.waitForFinished(20000), "zunk did not end");
        // An abort would show here as CrashExit; the exit code below has a meaning only after a
        // normal exit.
        QCOMPARE(zunk.exitStatus(), QProcess::NormalExit);
        // The whole of standard error is compared, so one extra line from the toolkit fails the
        // test.
        QCOMPARE(QString::fromUtf8(zunk.readAllStandardError()), line);
        QCOMPARE(zunk.readAllStandardOutput(), QByteArray());
        QCOMPARE(zunk.exitCode(), 1);
    }
};

// Runs on a QCoreApplication, so the test itself needs no display.
QTEST_GUILESS_MAIN(TestDisplayCheck)
#include "tst_displaycheck.moc"
