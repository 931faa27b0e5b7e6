/*
 * Checks StartSysInfo against a fake registry, launcher and message shower, so neither a real
 * registry nor a real program is needed. A table of cases gives the registry contents and what the
 * launcher will accept. One test body builds fresh fakes from each row, makes a single call, and
 * compares the programs started, the keys opened and the texts shown. A second test keeps one set
 * of fakes over four calls, to show that a failed call leaves later ones able to succeed.
 */
#include <string>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTest>

#include "AboutFakes.h"
#include "about/SysInfoLauncher.h"
#include "platform/SysInfoRegistry.h"

using namespace zunk;

namespace {

// Negative, so it cannot be mistaken for a registry type: those are unsigned and 0 is a valid one.
constexpr int kAbsent = -1;
// Cast to int because the type columns hold int, and Qt Test requires streamed data to match its
// column's type exactly.
constexpr int kSz = static_cast<int>(reg::REG_SZ);

// Text as REG_SZ data with its terminating zero counted: "info" becomes 5 bytes. QByteArray(text)
// alone would leave the zero out of the size.
QByteArray Sz(const char* text)
{
    return QByteArray(text) + '\0';
}

// Gives the expected list the type the launcher records, keeping its order, so that QCOMPARE can
// compare them.
std::vector<std::string> ToStd(const QStringList& list)
{
    std::vector<std::string> out;
    for (const QString& text : list)
        out.push_back(text.toStdString());
    return out;
}

} // namespace

class TestSysInfoLauncher : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs this with startsOrReports by the _data suffix and runs that test once for each
    // row.
    void startsOrReports_data();
    void startsOrReports();
    void usableAgain();
};

// Each row: the two registry values (type kAbsent when missing), the files that exist, the
// commands that would start a program; then what was started, whether the second route's key
// was read at all, and whether the message was shown.
void TestSysInfoLauncher::startsOrReports_data()
{
    QTest::addColumn<int>("firstType");
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<int>("secondType");
    QTest::addColumn<QByteArray>("second");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("startable");
    QTest::addColumn<QStringList>("started");
    QTest::addColumn<bool>("secondRead");
    QTest::addColumn<bool>("message");

    const QString tool = QStringLiteral("C:\\PROGRA~1\\COMMON~1\\MSINFO\\MSINFO32.EXE");
    // The folder used as the second value, with the program's file name joined to it.
    const QString fromFolder = QStringLiteral("C:\\Shared\\MSInfo\\MSINFO32.EXE");
    const QStringList both{tool, fromFolder};

    // The tool is startable but not among the files, so this row fails if the first route insists
    // on finding the file.
    QTest::newRow("first value starts the tool")
        << kSz << Sz("C:\\PROGRA~1\\COMMON~1\\MSINFO\\MSINFO32.EXE") << kSz << Sz("C:\\Shared\\MSInfo")
        << QStringList{fromFolder} << both << QStringList{tool} << false << false;
    QTest::newRow("first value is passed as a whole command")
        << kSz << Sz("C:\\Tools\\info.exe /report") << kAbsent << QByteArray() << QStringList{}
        << QStringList{"C:\\Tools\\info.exe /report"} << QStringList{"C:\\Tools\\info.exe /report"} << false << false;
    QTest::newRow("second value with the file starts it from that folder")
        << kAbsent << QByteArray() << kSz << Sz("C:\\Shared\\MSInfo") << QStringList{fromFolder} << both
        << QStringList{fromFolder} << true << false;
    QTest::newRow("second value without the file") << kAbsent << QByteArray() << kSz << Sz("C:\\Shared\\MSInfo")
                                                   << QStringList{} << both << QStringList{} << true << true;
    // The file is found but nothing is startable, which separates a failed start from a missing
    // file.
    QTest::newRow("second value, program file does not start")
        << kAbsent << QByteArray() << kSz << Sz("C:\\Shared\\MSInfo") << QStringList{fromFolder} << QStringList{}
        << QStringList{} << true << true;
    QTest::newRow("neither value") << kAbsent << QByteArray() << kAbsent << QByteArray() << QStringList{} << both
                                   << QStringList{} << true << true;
    // A first value that is present settles the route: when its program fails to start, the second
    // key stays unread.
    QTest::newRow("first value names a missing program, second would work")
        << kSz << Sz("C:\\Gone\\MSINFO32.EXE") << kSz << Sz("C:\\Shared\\MSInfo") << QStringList{fromFolder} << both
        << QStringList{} << false << true;
    // The length 4 is given because the data ends in a zero byte, which would otherwise be taken
    // as the terminator and leave 3 bytes.
    QTest::newRow("first value is a REG_DWORD")
        << static_cast<int>(reg::REG_DWORD) << QByteArray("\x03\x02\x01\x00", 4) << kSz << Sz("C:\\Shared\\MSInfo")
        << QStringList{fromFolder} << both << QStringList{} << false << true;
    QTest::newRow("first value of another type starts an empty command")
        << static_cast<int>(reg::REG_EXPAND_SZ) << Sz("%ProgramFiles%\\MSINFO32.EXE") << kSz << Sz("C:\\Shared\\MSInfo")
        << QStringList{fromFolder} << both << QStringList{} << false << true;
    // Present but empty differs from kAbsent: the value is still set in the registry, and the
    // second route is not tried.
    QTest::newRow("first value without bytes ends at once")
        << kSz << QByteArray() << kSz << Sz("C:\\Shared\\MSInfo") << QStringList{fromFolder} << both << QStringList{}
        << false << true;
    // 1100 characters and the zero make 1101 bytes. Unlike the other unusable first values, this
    // one lets the second route run.
    QTest::newRow("first value over 1024 bytes falls to the second route")
        << kSz << (QByteArray(1100, 'x') + '\0') << kSz << Sz("C:\\Shared\\MSInfo") << QStringList{fromFolder} << both
        << QStringList{fromFolder} << true << false;
    QTest::newRow("second value over 1024 bytes") << kAbsent << QByteArray() << kSz << (QByteArray(1100, 'x') + '\0')
                                                  << QStringList{} << both << QStringList{} << true << true;
}

void TestSysInfoLauncher::startsOrReports()
{
    QFETCH(int, firstType);
    QFETCH(QByteArray, first);
    QFETCH(int, secondType);
    QFETCH(QByteArray, second);
    QFETCH(QStringList, files);
    QFETCH(QStringList, startable);
    QFETCH(QStringList, started);
    QFETCH(bool, secondRead);
    QFETCH(bool, message);

    test::FakeRegistry registry;
    // A missing value is never set, rather than set to something empty.
    if (firstType != kAbsent) {
        registry.SetValue(reg::HKEY_LOCAL_MACHINE, reg::kSysInfoKey, reg::kSysInfoValue,
                          static_cast<reg::DWORD>(firstType), std::vector<reg::BYTE>(first.begin(), first.end()));
    }
    if (secondType != kAbsent) {
        registry.SetValue(reg::HKEY_LOCAL_MACHINE, reg::kSysInfoLocationKey, reg::kSysInfoLocationValue,
                          static_cast<reg::DWORD>(secondType), std::vector<reg::BYTE>(second.begin(), second.end()));
    }
    // Existing files and startable commands are separate sets, so a row can have either without
    // the other.
    test::FakeLauncher launcher;
    for (const QString& file : files)
        launcher.files.insert(file.toStdString());
    for (const QString& command : startable)
        launcher.startable.insert(command.toStdString());
    test::RecordingShower shower;

    StartSysInfo(registry, launcher, shower);

    // Comparing whole lists also catches a second start or a wrong order.
    QCOMPARE(launcher.started, ToStd(started));
    QCOMPARE(registry.WasOpened(reg::kSysInfoLocationKey), secondRead);
    QCOMPARE(shower.texts, message ? std::vector<std::string>{"System Information Is Unavailable At This Time"}
                                   : std::vector<std::string>{});
    // Every key that was opened is closed again, for reading only.
    QCOMPARE(registry.OpenKeyCount(), std::size_t{0});
    QCOMPARE(registry.closedKeys, registry.openedKeys);
    // The access must match exactly, so one extra right on any opened key fails the row.
    for (const auto& open : registry.opens)
        QCOMPARE(open.access, reg::REGSAM{0x20019});
}

// Each use starts one more instance; after the message nothing has changed and it can try again.
void TestSysInfoLauncher::usableAgain()
{
    test::FakeRegistry registry;
    // Nothing is startable yet, so the first two calls both fail.
    registry.SetText(reg::kSysInfoKey, reg::kSysInfoValue, "info");
    test::FakeLauncher launcher;
    test::RecordingShower shower;

    StartSysInfo(registry, launcher, shower);
    StartSysInfo(registry, launcher, shower);
    // startRequests counts failed attempts too: two calls give two requests and two messages.
    QCOMPARE(launcher.startRequests.size(), std::size_t{2});
    QCOMPARE(shower.texts.size(), std::size_t{2});

    launcher.startable.insert("info");
    StartSysInfo(registry, launcher, shower);
    StartSysInfo(registry, launcher, shower);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    QCOMPARE(launcher.started, (std::vector<std::string>{"info", "info"}));
    // Still two, both from the failed calls: the successful starts added no message.
    QCOMPARE(shower.texts.size(), std::size_t{2});
    QCOMPARE(registry.OpenKeyCount(), std::size_t{0});
}

// Runs on a core application without a GUI, so no display is needed.
QTEST_GUILESS_MAIN(TestSysInfoLauncher)
#include "tst_sysinfolauncher.moc"
