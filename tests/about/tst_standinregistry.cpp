#include <array>
#include <string>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include "AboutFakes.h"
#include "about/GetKeyValue.h"
#include "about/SysInfoLauncher.h"
#include "platform/QtProcessLauncher.h"
#include "platform/StandInRegistry.h"
#include "platform/SysInfoRegistry.h"

using namespace zunk;

namespace {

constexpr QFile::Permissions kExecutable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
constexpr QFile::Permissions kPlain = QFile::ReadOwner | QFile::WriteOwner;

// Folders "a", "b" and "with space" in a temporary folder, where programs are put.
class ProgramFolders {
public:
    ProgramFolders()
    {
        for (const char* name : {"a", "b", "with space"})
            QDir(m_dir.path()).mkpath(QString::fromLatin1(name));
    }

    QString Path(const QString& relative) const { return m_dir.filePath(relative); }

    // Creates folder/name as a file with the given permissions, or as a folder.
    void Add(const QString& relative, bool asFolder, QFile::Permissions permissions = kExecutable) const
    {
        if (asFolder) {
            QVERIFY(QDir().mkpath(Path(relative)));
            return;
        }
        QFile file(Path(relative));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
        file.close();
        QVERIFY(file.setPermissions(permissions));
    }

    bool valid() const { return m_dir.isValid(); }

private:
    QTemporaryDir m_dir;
};

} // namespace

class TestStandInRegistry : public QObject {
    Q_OBJECT

private slots:
    void findsViewer_data();
    void findsViewer();
    void skipsCurrentFolder();
    void holdsOnlyTheToolsKey();
    void emptyWithoutViewer();
    void looksUpAtEachPress_data();
    void looksUpAtEachPress();
    void keepsItsKeyWhileOneIsOpen();
    void startsTheViewerFound_data();
    void startsTheViewerFound();
};

// Which program the search picks: folders are searched in PATH order for each name in turn.
void TestStandInRegistry::findsViewer_data()
{
    QTest::addColumn<QStringList>("executables");
    QTest::addColumn<QStringList>("others"); // "name" a folder, "name:plain" a file that cannot run
    QTest::addColumn<QString>("found");

    QTest::newRow("none installed") << QStringList{} << QStringList{} << QString();
    QTest::newRow("unknown program only") << QStringList{"a/sysinfo"} << QStringList{} << QString();
    QTest::newRow("in the second folder") << QStringList{"b/hardinfo"} << QStringList{} << "b/hardinfo";
    QTest::newRow("earlier folder wins") << QStringList{"a/kinfocenter", "b/kinfocenter"} << QStringList{}
                                         << "a/kinfocenter";
    QTest::newRow("preferred name wins over folder order")
        << QStringList{"a/gnome-system-monitor", "b/hardinfo2"} << QStringList{} << "b/hardinfo2";
    QTest::newRow("file that cannot run is skipped")
        << QStringList{"b/hardinfo"} << QStringList{"a/hardinfo:plain"} << "b/hardinfo";
    QTest::newRow("folder of that name is skipped") << QStringList{"b/cpu-x"} << QStringList{"a/cpu-x"} << "b/cpu-x";
}

void TestStandInRegistry::findsViewer()
{
    QFETCH(QStringList, executables);
    QFETCH(QStringList, others);
    QFETCH(QString, found);

    const ProgramFolders folders;
    QVERIFY(folders.valid());
    for (const QString& program : executables)
        folders.Add(program, false);
    for (const QString& other : others) {
        if (other.endsWith(QLatin1String(":plain")))
            folders.Add(other.chopped(6), false, kPlain);
        else
            folders.Add(other, true);
    }

    const QString searchPath = folders.Path(QStringLiteral("a")) + u':' + folders.Path(QStringLiteral("b"));
    const QString expected = found.isEmpty() ? QString() : folders.Path(found);
    QCOMPARE(QString::fromStdString(reg::FindSysInfoProgram(searchPath.toStdString())), expected);
}

// Empty and relative PATH entries name the current folder; a program there is never taken.
void TestStandInRegistry::skipsCurrentFolder()
{
    const ProgramFolders folders;
    folders.Add(QStringLiteral("hardinfo"), false);
    folders.Add(QStringLiteral("a/hardinfo"), false);
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(folders.Path(QString())));

    const std::string found = reg::FindSysInfoProgram(":a:.");
    QVERIFY(QDir::setCurrent(previous));
    QCOMPARE(found, std::string());
}

// The one value names the viewer by its path as it stands, blanks included; asking for more than
// reading is refused, and the second route's key does not exist.
void TestStandInRegistry::holdsOnlyTheToolsKey()
{
    const ProgramFolders folders;
    folders.Add(QStringLiteral("with space/hardinfo"), false);
    reg::MemoryRegistry registry = reg::MakeStandInRegistry(folders.Path(QStringLiteral("with space")).toStdString());

    std::string command;
    QVERIFY(GetKeyValue(registry, reg::HKEY_LOCAL_MACHINE, reg::kSysInfoKey, reg::kSysInfoValue, command));
    QCOMPARE(QString::fromStdString(command), folders.Path(QStringLiteral("with space/hardinfo")));

    std::string location = "stale";
    QVERIFY(!GetKeyValue(registry, reg::HKEY_LOCAL_MACHINE, reg::kSysInfoLocationKey, reg::kSysInfoLocationValue,
                         location));
    QCOMPARE(location, std::string());

    reg::HKEY key{};
    QCOMPARE(registry.RegOpenKeyExA(reg::HKEY_LOCAL_MACHINE, reg::kSysInfoKey, 0, 0x2003F, &key),
             reg::ERROR_ACCESS_DENIED);
    QCOMPARE(registry.OpenKeyCount(), std::size_t{0});
}

void TestStandInRegistry::emptyWithoutViewer()
{
    const ProgramFolders folders;
    reg::MemoryRegistry registry = reg::MakeStandInRegistry(folders.Path(QStringLiteral("a")).toStdString());
    reg::HKEY key{};
    QCOMPARE(registry.RegOpenKeyExA(reg::HKEY_LOCAL_MACHINE, reg::kSysInfoKey, 0, reg::KEY_READ, &key),
             reg::ERROR_FILE_NOT_FOUND);
}

// What each press of "System Info..." does while a viewer comes and goes: the stand-in of the
// program (over the process's PATH) and one over a given folder list.
void TestStandInRegistry::looksUpAtEachPress_data()
{
    QTest::addColumn<bool>("program");
    QTest::newRow("the program's registry") << true;
    QTest::newRow("over a folder list") << false;
}

void TestStandInRegistry::looksUpAtEachPress()
{
    QFETCH(bool, program);
    const ProgramFolders folders;
    QVERIFY(folders.valid());
    const QString folder = folders.Path(QStringLiteral("a"));
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(folder));
    reg::StandInRegistry own([&folder] { return folder.toStdString(); });
    reg::RegistryApi& registry = program ? reg::PlatformRegistry() : own;

    test::FakeLauncher launcher;
    test::RecordingShower shower;
    const std::string viewer = folders.Path(QStringLiteral("a/kinfocenter")).toStdString();
    launcher.startable.insert(viewer);
    const auto press = [&] { StartSysInfo(registry, launcher, shower); };

    press(); // nothing installed yet
    folders.Add(QStringLiteral("a/kinfocenter"), false);
    press(); // installed while the program runs
    QVERIFY(QFile::remove(QString::fromStdString(viewer)));
    press(); // removed again
    qputenv("PATH", oldPath);

    QCOMPARE(launcher.started, std::vector<std::string>{viewer});
    QCOMPARE(shower.texts, (std::vector<std::string>{kSysInfoUnavailable, kSysInfoUnavailable}));
}

// A key opened before a viewer is installed keeps reading what it was opened on.
void TestStandInRegistry::keepsItsKeyWhileOneIsOpen()
{
    const ProgramFolders folders;
    folders.Add(QStringLiteral("a/hardinfo"), false);
    const std::string folder = folders.Path(QStringLiteral("a")).toStdString();
    reg::StandInRegistry registry([&folder] { return folder; });

    reg::HKEY key{};
    QCOMPARE(registry.RegOpenKeyExA(reg::HKEY_LOCAL_MACHINE, reg::kSysInfoKey, 0, reg::KEY_READ, &key),
             reg::ERROR_SUCCESS);
    folders.Add(QStringLiteral("a/hardinfo2"), false); // preferred, but the key is open already
    reg::HKEY second{};
    QCOMPARE(registry.RegOpenKeyExA(reg::HKEY_LOCAL_MACHINE, reg::kSysInfoKey, 0, reg::KEY_READ, &second),
             reg::ERROR_SUCCESS);
    std::array<reg::BYTE, 1024> data{};
    reg::DWORD size = data.size();
    reg::DWORD type = 0;
    QCOMPARE(registry.RegQueryValueExA(key, reg::kSysInfoValue, nullptr, &type, data.data(), &size),
             reg::ERROR_SUCCESS);
    QCOMPARE(std::string(reinterpret_cast<const char*>(data.data())), folders.Path("a/hardinfo").toStdString());
    QCOMPARE(registry.RegCloseKey(second), reg::ERROR_SUCCESS);
    QCOMPARE(registry.RegCloseKey(key), reg::ERROR_SUCCESS);
    QCOMPARE(registry.OpenKeyCount(), std::size_t{0});

    // All closed: the next open looks again and finds the preferred viewer.
    std::string command;
    QVERIFY(GetKeyValue(registry, reg::HKEY_LOCAL_MACHINE, reg::kSysInfoKey, reg::kSysInfoValue, command));
    QCOMPARE(command, folders.Path("a/hardinfo2").toStdString());
}

// The viewer found is started as the program it is, through the real launcher, whatever its
// folder's name holds; a program whose name a split of that path would make ("qx" beside the
// folder q"x y) is never started.
void TestStandInRegistry::startsTheViewerFound_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("decoy"); // a program a wrong split would start
    QTest::newRow("quote and blank") << "q\"x y"
                                     << "qx";
    QTest::newRow("blank, a program named by the first word") << "my tools"
                                                              << "my";
    QTest::newRow("quotes around a blank") << "\"a b\""
                                           << "a b";
    QTest::newRow("plain folder") << "plain"
                                  << "";
}

void TestStandInRegistry::startsTheViewerFound()
{
    QFETCH(QString, folder);
    QFETCH(QString, decoy);
    const ProgramFolders folders;
    QVERIFY(folders.valid());
    // Each program leaves a file "<its name>.started" beside itself, holding its arguments.
    const QByteArray recorder =
        "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.started.tmp\" && mv \"$0.started.tmp\" \"$0.started\"\n";
    const auto addRecorder = [&](const QString& relative) {
        QFile file(folders.Path(relative));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(recorder) == recorder.size());
        file.close();
        QVERIFY(file.setPermissions(kExecutable));
    };
    QVERIFY(QDir().mkpath(folders.Path(folder)));
    addRecorder(folder + QStringLiteral("/kinfocenter"));
    if (!decoy.isEmpty())
        addRecorder(decoy);
    const QString viewer = folders.Path(folder + QStringLiteral("/kinfocenter"));

    const std::string searchPath = QFile::encodeName(folders.Path(folder)).toStdString();
    reg::StandInRegistry registry([&searchPath] { return searchPath; });
    QtProcessLauncher launcher;
    test::RecordingShower shower;
    StartSysInfo(registry, launcher, shower);

    QCOMPARE(shower.texts, std::vector<std::string>{});
    QFile started(viewer + QStringLiteral(".started"));
    QTRY_VERIFY(started.exists());
    QVERIFY(started.open(QIODevice::ReadOnly));
    QCOMPARE(started.readAll(), QByteArray("\n")); // no arguments
    if (!decoy.isEmpty())
        QVERIFY(!QFile::exists(folders.Path(decoy + QStringLiteral(".started"))));
}

QTEST_GUILESS_MAIN(TestStandInRegistry)
#include "tst_standinregistry.moc"
