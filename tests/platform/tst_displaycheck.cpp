/*
 * Tests the decision whether a graphical display is available, first as a function call and then
 * in the built program. The first test turns each row's environment text and argument list into
 * the inputs of zunk::MissingDisplay, with lambdas in place of the real environment and the real X
 * connection, so it needs no display server. The second starts the program named by ZUNK_PROGRAM
 * in an environment built up from nothing and checks its error line, its output and its exit code.
 * Every row works in a temporary folder of its own, so rows share no state.
 */
#include <map>
#include <optional>
#include <string>
#include <string_view>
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
    // Pairs are split at blanks, so a value written in a row cannot hold one. "DISPLAY=" gives an
    // entry with an empty value, which is not the same as no entry at all.
    for (const QString& pair : pairs.split(u' ', Qt::SkipEmptyParts)) {
        const qsizetype equals = pair.indexOf(u'=');
        QString value = pair.mid(equals + 1);
        // Placeholders are replaced after the split, so a runtime path that contains a blank still
        // ends up as one value.
        value.replace(QStringLiteral("@runtime"), runtime);
        value.replace(QStringLiteral("@esc"), QStringLiteral("\x1b"));
        env[pair.left(equals).toStdString()] = value.toStdString();
    }
    return env;
}

std::optional<std::string> Check(const Environment& env, const QStringList& arguments)
{
    // The first entry takes the place of argv[0], the program name, so the row's own arguments
    // start at index 1.
    std::vector<std::string> storage{"zunk"};
    for (const QString& argument : arguments)
        storage.push_back(argument.toStdString());
    // Pointers are collected only once storage is complete: a later push_back could move the
    // strings and leave earlier c_str() pointers dangling.
    std::vector<const char*> argv;
    for (const std::string& s : storage)
        argv.push_back(s.c_str());
    // The count passed is the exact number of entries. Unlike the argv of main, this array has no
    // null pointer after the last one.
    return zunk::MissingDisplay(
        static_cast<int>(argv.size()), argv.data(),
        [&env](const char* name) -> const char* {
            // Answers as getenv does: null for a name that is absent, and a pointer to an empty
            // string for one that is set to nothing. The pointer leads into env, which outlives
            // the call.
            const auto found = env.find(name);
            return found == env.end() ? nullptr : found->second.c_str();
        },
        // Servers answer on :0 and :1 only.
        [](const char* display) { return std::string_view(display) == ":0" || std::string_view(display) == ":1"; });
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
        const QString noX = QStringLiteral("DISPLAY is not set");
        const QString noWayland = QStringLiteral("WAYLAND_DISPLAY is not set");
        const QString silent = QStringLiteral("the display :99 does not answer");
        QTest::newRow("nothing set") << QString() << none << false << noX;
        // A variable that is set but empty must count as not set, with the same message as the row
        // above.
        QTest::newRow("DISPLAY empty") << QStringLiteral("DISPLAY=") << none << false << noX;
        QTest::newRow("DISPLAY") << QStringLiteral("DISPLAY=:0") << none << false << QString();
        QTest::newRow("DISPLAY without a server") << QStringLiteral("DISPLAY=:99") << none << false << silent;
        // The value is ":9" and a real escape character. The expected text has four printable
        // characters in its place, a backslash and "x1B", so the raw control character never
        // reaches the message.
        QTest::newRow("DISPLAY with a control character") << QStringLiteral("DISPLAY=:9@esc") << none << false
                                                          << QStringLiteral("the display :9\\x1B does not answer");
        QTest::newRow("WAYLAND_DISPLAY") << QStringLiteral("WAYLAND_DISPLAY=wayland-1") << none << false << QString();
        QTest::newRow("WAYLAND_SOCKET") << QStringLiteral("WAYLAND_SOCKET=3") << none << false << QString();
        // :99 alone would be reported as silent; the Wayland variable beside it is enough to
        // start.
        QTest::newRow("Wayland, and a silent DISPLAY beside it")
            << QStringLiteral("WAYLAND_DISPLAY=wayland-1 DISPLAY=:99") << none << false << QString();
        // No variable names a display here. The file wayland-0 in the runtime folder is what
        // allows the start, as the next row shows by leaving it out.
        QTest::newRow("Wayland's default socket")
            << QStringLiteral("XDG_RUNTIME_DIR=@runtime") << none << true << QString();
        QTest::newRow("runtime folder without a socket")
            << QStringLiteral("XDG_RUNTIME_DIR=@runtime") << none << false << noX;
        QTest::newRow("xcb asked for, only Wayland there")
            << QStringLiteral("QT_QPA_PLATFORM=xcb WAYLAND_DISPLAY=wayland-0") << none << false << noX;
        QTest::newRow("xcb asked for, no server")
            << QStringLiteral("QT_QPA_PLATFORM=xcb DISPLAY=:99") << none << false << silent;
        // Display :0 would answer, but the platform asked for cannot use it, so the message names
        // the Wayland variable.
        QTest::newRow("wayland asked for, only X there")
            << QStringLiteral("QT_QPA_PLATFORM=wayland DISPLAY=:0") << none << false << noWayland;
        QTest::newRow("wayland asked for, WAYLAND_SOCKET")
            << QStringLiteral("QT_QPA_PLATFORM=wayland WAYLAND_SOCKET=5") << none << false << QString();
        QTest::newRow("wayland-egl asked for")
            << QStringLiteral("QT_QPA_PLATFORM=wayland-egl") << none << false << noWayland;
        QTest::newRow("a list falls back to X")
            << QStringLiteral("QT_QPA_PLATFORM=wayland;xcb DISPLAY=:0") << none << false << QString();
        // When no entry of the list can be used, the reason given is that of the first entry, here
        // wayland.
        QTest::newRow("a list with neither")
            << QStringLiteral("QT_QPA_PLATFORM=wayland;xcb") << none << false << noWayland;
        QTest::newRow("a list, X first and silent")
            << QStringLiteral("QT_QPA_PLATFORM=xcb;wayland DISPLAY=:99") << none << false << silent;
        // What follows the colon is not part of the platform name, so this row must end like plain
        // xcb.
        QTest::newRow("options after the name") << QStringLiteral("QT_QPA_PLATFORM=xcb:nodbus") << none << false << noX;
        QTest::newRow("offscreen needs no display")
            << QStringLiteral("QT_QPA_PLATFORM=offscreen") << none << false << QString();
        QTest::newRow("a framebuffer needs no display")
            << QStringLiteral("QT_QPA_PLATFORM=linuxfb") << none << false << QString();
        // With the variable alone the program could start, as offscreen needs no display. The
        // argument xcb overrides it, and DISPLAY is then missing.
        QTest::newRow("the command line before the variable")
            << QStringLiteral("QT_QPA_PLATFORM=offscreen") << xcb << false << noX;
        QTest::newRow("--platform") << QString()
                                    << QStringList{QStringLiteral("--platform"), QStringLiteral("offscreen")} << false
                                    << QString();
        // The option is the last argument and has no value after it. The expected result is the
        // one for no option at all, and nothing may be read past the end of argv.
        QTest::newRow("-platform without a name")
            << QString() << QStringList{QStringLiteral("-platform")} << false << noX;
    }
    void missingDisplay()
    {
        QFETCH(QString, environment);
        QFETCH(QStringList, arguments);
        QFETCH(bool, waylandSocket);
        QFETCH(QString, missing);
        QTemporaryDir runtime;
        QVERIFY(runtime.isValid());
        // An empty ordinary file plays the socket. It closes at the end of this block but stays in
        // the folder until runtime is destroyed, after the check.
        if (waylandSocket) {
            QFile socket(runtime.filePath(QStringLiteral("wayland-0")));
            QVERIFY(socket.open(QIODevice::WriteOnly));
        }
        const auto result = Check(Parse(environment, runtime.path()), arguments);
        // No value means that the program may start. It becomes an empty string here, to match the
        // empty "missing" column.
        QCOMPARE(QString::fromStdString(result.value_or(std::string())), missing);
    }

    // The program itself, started as a user would without a display: one line that says what
    // is missing and exit code 1, not the toolkit's abort.
    void programWithoutDisplay_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("line");
        // Empty columns mean that the variable is left out of the environment, not that it is set
        // to nothing.
        QTest::newRow("X11, the default")
            << QString() << QString()
            << QStringLiteral("zunk: no graphical display (DISPLAY is not set); ZUNK is a desktop program\n");
        QTest::newRow("Wayland asked for")
            << QStringLiteral("wayland") << QString()
            << QStringLiteral("zunk: no graphical display (WAYLAND_DISPLAY is not set); ZUNK is a desktop program\n");
        // No server listens there: the real connection is refused, and the toolkit would abort.
        QTest::newRow("DISPLAY without a server")
            << QString() << QStringLiteral(":9999")
            << QStringLiteral(
                   "zunk: no graphical display (the display :9999 does not answer); ZUNK is a desktop program\n");
    }
    void programWithoutDisplay()
    {
        QFETCH(QString, platform);
        QFETCH(QString, display);
        QFETCH(QString, line);
        QTemporaryDir home;
        QVERIFY(home.isValid());
        // The runtime folder stays empty, so no default Wayland socket can be found in it.
        QVERIFY(QDir(home.path()).mkdir(QStringLiteral("runtime")));
        // A default-constructed environment is empty. The DISPLAY, WAYLAND_DISPLAY or
        // QT_QPA_PLATFORM of the session that runs the test therefore cannot reach the program.
        QProcessEnvironment env;
        env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("runtime")));
        env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        if (!platform.isEmpty())
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
        if (!display.isEmpty())
            env.insert(QStringLiteral("DISPLAY"), display);
        QProcess zunk;
        zunk.setProcessEnvironment(env);
        zunk.setWorkingDirectory(home.path());
        zunk.start(QStringLiteral(ZUNK_PROGRAM), QStringList());
        // Waits 20 seconds at most; the result is also false if the program could not be started.
        QVERIFY2(zunk.waitForFinished(20000), "zunk did not end");
        // An abort would show up as CrashExit. This comes before the exit code, which means
        // something only after a normal exit.
        QCOMPARE(zunk.exitStatus(), QProcess::NormalExit);
        // The whole of standard error is compared, so one additional line from the toolkit would
        // fail the row.
        QCOMPARE(QString::fromUtf8(zunk.readAllStandardError()), line);
        QCOMPARE(zunk.readAllStandardOutput(), QByteArray());
        QCOMPARE(zunk.exitCode(), 1);
    }
};

// The guiless main creates no GUI application, so the test itself runs on a machine without a
// display.
QTEST_GUILESS_MAIN(TestDisplayCheck)
#include "tst_displaycheck.moc"
