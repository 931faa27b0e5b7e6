// The real Open dialog of QtUserPrompts: it lists a folder without ever opening a file in it
// (some files block a read forever), and a name it can only show lossily is never handed over
// as the name of another file, while a name in another letter case opens where the file system
// ignores case.

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListView>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/inotify.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "RomFixture.h"
#include "editor/ExactFileName.h"
#include "editor/QtUserPrompts.h"
#include "editor/frm_LevEdit.h"
#include "level/RomFile.h"
#include "level/mdl_Const.h"

namespace {

const QString kDescription = QStringLiteral("Nintendo Rom (*.nes)");
const QString kPatterns = QStringLiteral("*.[nN][eE][sS]");

// A temporary folder removed by its bytes: Qt cannot remove names it cannot decode.
class RawTempDir {
public:
    RawTempDir() { m_dir.setAutoRemove(false); }
    ~RawTempDir()
    {
        std::error_code error;
        std::filesystem::remove_all(std::filesystem::path(QFile::encodeName(m_dir.path()).toStdString()), error);
    }
    RawTempDir(const RawTempDir&) = delete;
    RawTempDir& operator=(const RawTempDir&) = delete;

    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

// Runs `act` on the modal file dialog as soon as it is up; `act` must close it.
void WhenDialogUp(std::function<void(QFileDialog*)> act)
{
    QTimer::singleShot(0, [act] {
        QFileDialog* dialog = nullptr;
        (void)QTest::qWaitFor([&] {
            dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            return dialog != nullptr;
        });
        if (dialog)
            act(dialog);
    });
}

// Creates a file of raw name bytes in folder, holding content.
bool CreateRaw(const QString& folder, const QByteArray& name, const QByteArray& content)
{
    // By its bytes: some of these names have no text that encodes back to them.
    const QByteArray path = QFile::encodeName(folder) + '/' + name;
    FILE* f = std::fopen(path.constData(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(content.constData(), 1, size_t(content.size()), f) == size_t(content.size());
    return std::fclose(f) == 0 && ok;
}

// The names of files in a watched folder that something opened or read.
class OpenWatch {
public:
    explicit OpenWatch(const QString& folder) : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (m_fd >= 0)
            m_ok = ::inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_OPEN | IN_ACCESS) >= 0;
    }
    ~OpenWatch()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    OpenWatch(const OpenWatch&) = delete;
    OpenWatch& operator=(const OpenWatch&) = delete;

    bool ok() const { return m_ok; }

    // Files opened or read since the last call; the folder's own listing is not among them.
    QStringList Touched()
    {
        QSet<QString> names;
        alignas(inotify_event) char buffer[16384];
        for (;;) {
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n <= 0)
                break;
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0 && !(event->mask & IN_ISDIR))
                    names.insert(QFile::decodeName(event->name));
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        QStringList list(names.begin(), names.end());
        list.sort();
        return list;
    }

private:
    int m_fd;
    bool m_ok = false;
};

} // namespace

class TestOpenFileDialog : public QObject {
    Q_OBJECT

private slots:
    void listingOpensNoFile();
    void exactNames_data();
    void exactNames();
    void lossyNameIsNotOpened();
    void caseInsensitiveFileSystem_data();
    void caseInsensitiveFileSystem();
    void nothingKeptInSettings();
};

// Everything the dialog shows of a folder (names, icons, types, in the list and the detail
// view) comes without opening a file: a file without an extension makes Qt's own provider
// read it to guess its type.
void TestOpenFileDialog::listingOpensNoFile()
{
    RawTempDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(CreateRaw(dir.path(), "game.nes", QByteArray("NES\x1a", 4)));
    QVERIFY(CreateRaw(dir.path(), "kmsg", "%PDF-1.4\n"));
    QVERIFY(CreateRaw(dir.path(), "notes", "#!/bin/sh\n"));
    QVERIFY(CreateRaw(dir.path(), "picture.data", "\x89PNG\r\n\x1a\n"));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    OpenWatch watch(dir.path());
    QVERIFY(watch.ok());

    int listed = 0;
    WhenDialogUp([&](QFileDialog* dialog) {
        dialog->setViewMode(QFileDialog::Detail);
        auto* model = dialog->findChild<QFileSystemModel*>();
        if (model) {
            const QModelIndex root = model->index(dir.path());
            (void)QTest::qWaitFor([&] { return model->rowCount(root) >= 2; }, 5000); // game.nes and sub
            // As a user types the folder into the name field: the completer lists all of it.
            if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                QTest::keyClicks(edit, dir.path() + QLatin1Char('/'));
            QTest::qWait(300); // icons and types come after the names
            listed = model->rowCount(root);
            for (int r = 0; r < listed; ++r) {
                (void)model->index(r, 0, root).data(Qt::DecorationRole);
                (void)model->index(r, 2, root).data();
            }
            QTest::qWait(100);
        }
        dialog->reject();
    });
    QtUserPrompts prompts;
    QVERIFY(!prompts.ChooseOpenFile(nullptr, kDescription, kPatterns, dir.filePath(QStringLiteral("game.nes"))));
    QVERIFY(listed >= 2);
    QCOMPARE(watch.Touched(), QStringList{});
}

// Which paths name one file by their exact bytes. The folder holds the raw names given; the
// path is the text the dialog would hand over for the name chosen.
void TestOpenFileDialog::exactNames_data()
{
    QTest::addColumn<QList<QByteArray>>("present");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<bool>("exact");

    const QString replacement = QStringLiteral("bad\uFFFD.nes");
    QTest::newRow("plain name") << QList<QByteArray>{"game.nes"} << "game.nes" << true;
    QTest::newRow("non-ASCII UTF-8 name")
        << QList<QByteArray>{"sp\xc3\xa9l.nes"} << QString::fromUtf8("sp\xc3\xa9l.nes") << true;
    QTest::newRow("non-UTF-8 name alone") << QList<QByteArray>{"bad\xff.nes"} << replacement << false;
    QTest::newRow("U+FFFD name alone") << QList<QByteArray>{"bad\xef\xbf\xbd.nes"} << replacement << true;
    QTest::newRow("both side by side") << QList<QByteArray>{"bad\xff.nes", "bad\xef\xbf\xbd.nes"} << replacement
                                       << false;
    QTest::newRow("two non-UTF-8 names that read alike")
        << QList<QByteArray>{"bad\xfe.nes", "bad\xff.nes", "bad\xef\xbf\xbd.nes"} << replacement << false;
    QTest::newRow("lossy folder on the way")
        << QList<QByteArray>{"d\xff/game.nes", "d\xef\xbf\xbd/game.nes"} << QStringLiteral("d\uFFFD/game.nes") << false;
    QTest::newRow("lossy name in a folder with a plain name")
        << QList<QByteArray>{"d/bad\xff.nes"} << QStringLiteral("d/bad\uFFFD.nes") << false;
    // Names the dialog decoded whole are left to the file system and its open: no folder on
    // the way is read, so a name that the system matches in another letter case opens.
    QTest::newRow("missing file") << QList<QByteArray>{} << "game.nes" << true;
    QTest::newRow("another letter case") << QList<QByteArray>{"GAME.NES"} << "game.nes" << true;
    QTest::newRow("missing folder on the way") << QList<QByteArray>{} << "gone/game.nes" << true;
}

void TestOpenFileDialog::exactNames()
{
    QFETCH(QList<QByteArray>, present);
    QFETCH(QString, chosen);
    QFETCH(bool, exact);
    RawTempDir dir;
    QVERIFY(dir.isValid());
    for (const QByteArray& name : present) {
        const qsizetype slash = name.indexOf('/');
        if (slash > 0)
            QCOMPARE(::mkdir((QFile::encodeName(dir.path()) + '/' + name.left(slash)).constData(), 0700), 0);
        QVERIFY(CreateRaw(dir.path(), name, name));
    }
    QCOMPARE(NamesExactlyOneFile(dir.filePath(chosen)), exact);
}

// Through the real dialog: with bad\xff.nes and bad\xef\xbf\xbd.nes side by side, both show as
// "bad\uFFFD.nes", and choosing it must hand over nothing rather than the other file.
void TestOpenFileDialog::lossyNameIsNotOpened()
{
    RawTempDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(CreateRaw(dir.path(), "bad\xff.nes", "lossy"));
    QVERIFY(CreateRaw(dir.path(), "bad\xef\xbf\xbd.nes", "exact"));
    QVERIFY(CreateRaw(dir.path(), "good.nes", "good"));
    QtUserPrompts prompts;
    const auto choose = [&](const QString& name) {
        WhenDialogUp([name, &dir](QFileDialog* dialog) {
            dialog->selectFile(dir.filePath(name));
            static_cast<QDialog*>(dialog)->accept();
        });
        return prompts.ChooseOpenFile(nullptr, kDescription, kPatterns, dir.filePath(QStringLiteral("good.nes")));
    };
    QCOMPARE(choose(QStringLiteral("bad\uFFFD.nes")), std::optional<QString>{});
    QCOMPARE(choose(QStringLiteral("good.nes")), std::optional<QString>{dir.filePath(QStringLiteral("good.nes"))});
}

namespace {

// Runs a tool to its end; true when it succeeded.
bool Run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// The device a path lies on; 0 when it cannot be read.
dev_t DeviceOf(const QString& path)
{
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_dev : 0;
}

// A small file-system image that ignores letter case, mounted while it lives (unmounted on
// every way out of a test, a failed check included). Folder() is empty where the machine
// allows no such mount: not root, no tool, no support in the kernel, a container.
class CaseInsensitiveMount {
public:
    enum class Kind { Vfat, CasefoldExt4 };

    explicit CaseInsensitiveMount(Kind kind)
    {
        if (::geteuid() != 0 || !m_work.isValid())
            return;
        const QString image = m_work.filePath(QStringLiteral("fs.img"));
        m_mountPoint = m_work.filePath(QStringLiteral("mnt"));
        QFile file(image);
        if (!QDir().mkpath(m_mountPoint) || !file.open(QIODevice::WriteOnly) || !file.resize(8 << 20))
            return;
        file.close();
        if (kind == Kind::Vfat)
            MountVfat(image);
        else
            MountCasefoldExt4(image);
    }
    ~CaseInsensitiveMount()
    {
        if (m_mounted && !Run(QStringLiteral("umount"), {m_mountPoint}))
            (void)Run(QStringLiteral("umount"), {QStringLiteral("-l"), m_mountPoint}); // a file left open
        if (m_daemon && !m_daemon->waitForFinished(10000))
            m_daemon->kill();
    }
    CaseInsensitiveMount(const CaseInsensitiveMount&) = delete;
    CaseInsensitiveMount& operator=(const CaseInsensitiveMount&) = delete;

    // The folder that ignores letter case; empty when there is none.
    QString Folder() const { return m_folder; }

private:
    void MountVfat(const QString& image)
    {
        if (!Run(QStringLiteral("mkfs.fat"), {"-n", "ZUNK", image}))
            return;
        // The kernel's driver where it has one, else the FUSE one on the same image. Kept in
        // the foreground as a child that ends with this process, so that a crashed test
        // leaves no mount behind: the daemon unmounts as it ends.
        if (Run(QStringLiteral("mount"), {"-t", "vfat", "-o", "loop", image, m_mountPoint})) {
            m_mounted = true;
        } else {
            const dev_t outside = DeviceOf(m_work.path());
            m_daemon = std::make_unique<QProcess>();
            m_daemon->setStandardErrorFile(QProcess::nullDevice());
            m_daemon->setStandardOutputFile(QProcess::nullDevice());
            m_daemon->setChildProcessModifier([] { (void)::prctl(PR_SET_PDEATHSIG, SIGTERM); });
            m_daemon->start(QStringLiteral("fusefat"), {"-f", "-o", "rw+", image, m_mountPoint});
            m_mounted = QTest::qWaitFor(
                [&] {
                    return m_daemon->state() != QProcess::NotRunning && DeviceOf(m_mountPoint) != outside
                           && DeviceOf(m_mountPoint) != 0;
                },
                10000);
            if (!m_mounted)
                return;
        }
        m_folder = m_mountPoint;
    }

    void MountCasefoldExt4(const QString& image)
    {
        if (!Run(QStringLiteral("mkfs.ext4"), {"-q", "-F", "-O", "casefold", "-E", "encoding=utf8", image})
            || !Run(QStringLiteral("mount"), {"-o", "loop", image, m_mountPoint}))
            return;
        m_mounted = true;
        m_folder = m_mountPoint + QStringLiteral("/cf");
        if (!QDir().mkpath(m_folder) || !Run(QStringLiteral("chattr"), {"+F", m_folder}))
            m_folder.clear();
    }

    QTemporaryDir m_work;
    QString m_mountPoint;
    QString m_folder;
    std::unique_ptr<QProcess> m_daemon;
    bool m_mounted = false;
};

// Closes whatever ROM file the editor left open, so that the mount under it can go.
struct RomFileCloser {
    RomFileCloser() = default;
    ~RomFileCloser() { CloseRomFile(); }
    RomFileCloser(const RomFileCloser&) = delete;
    RomFileCloser& operator=(const RomFileCloser&) = delete;
};

} // namespace

void TestOpenFileDialog::caseInsensitiveFileSystem_data()
{
    QTest::addColumn<CaseInsensitiveMount::Kind>("kind");
    // Raw bytes of a name that the dialog shows lossily, put beside the ROM; empty where the
    // file system holds no such name (the FUSE vfat driver takes ASCII names only).
    QTest::addColumn<QByteArray>("lossyName");
    QTest::newRow("vfat") << CaseInsensitiveMount::Kind::Vfat << QByteArray();
    QTest::newRow("casefolded ext4") << CaseInsensitiveMount::Kind::CasefoldExt4 << QByteArray("bad\xff.nes");
}

// On a file system that ignores letter case, a name typed in another case names the file, in
// the folder and on the way to it: File / Open with the real dialog opens the ROM and a level
// loads from it. A lossy part is still checked against the folder's entries byte for byte.
void TestOpenFileDialog::caseInsensitiveFileSystem()
{
    QFETCH(CaseInsensitiveMount::Kind, kind);
    QFETCH(QByteArray, lossyName);
    CaseInsensitiveMount mount(kind);
    if (mount.Folder().isEmpty())
        QSKIP("no mount of this image here (needs root, its tools and the kernel's support)");
    const QString folder = mount.Folder() + QStringLiteral("/Roms");
    QVERIFY(QDir().mkdir(folder));
    const QByteArray rom = zunk::test::RomFixture::MakeBytes(zunk::test::kTypicalRomSize, 11);
    QVERIFY(CreateRaw(folder, "GAME.NES", rom));
    const QString typed = mount.Folder() + QStringLiteral("/roms/game.nes");
    QVERIFY(NamesExactlyOneFile(typed));

    RomFileCloser closer;
    QtUserPrompts prompts;
    frm_LevEdit window(prompts);
    WhenDialogUp([typed](QFileDialog* dialog) {
        dialog->selectFile(typed);
        static_cast<QDialog*>(dialog)->accept();
    });
    window.mnu_File_Open->trigger();
    QVERIFY(zunk::ProcessRomFile().IsOpen());
    window.txt_curLevel->setText(QStringLiteral("37"));
    QTest::mouseClick(window.cmd_load, Qt::LeftButton);
    QCOMPARE(window.CurLevel, 37);
    for (int j = 0; j < zunk::kPackedLevelSize; ++j) {
        const auto b = static_cast<std::uint8_t>(rom.at(zunk::test::OffsetOf(37) + j));
        QCOMPARE(LevelTiles[static_cast<std::size_t>(2 * j)], std::int16_t(b >> 4));
        QCOMPARE(LevelTiles[static_cast<std::size_t>(2 * j + 1)], std::int16_t(b & 0x0F));
    }

    if (!lossyName.isEmpty())
        QVERIFY(CreateRaw(folder, lossyName, "lossy"));
    QVERIFY(!NamesExactlyOneFile(mount.Folder() + QStringLiteral("/roms/bad\uFFFD.nes")));
    QVERIFY(!NamesExactlyOneFile(mount.Folder() + QStringLiteral("/ROMS/BAD\uFFFD.NES")));
}

// Qt's dialog writes its history and layout into QtProject.conf of the user's settings folder
// when it closes; ZUNK leaves nothing of its own behind, after a cancel or a choice alike.
void TestOpenFileDialog::nothingKeptInSettings()
{
    RawTempDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(CreateRaw(dir.path(), "game.nes", QByteArray("NES\x1a", 4)));
    const QString config = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"));
    const QStringList places{config.isEmpty() ? QDir::homePath() + QStringLiteral("/.config") : config,
                             QDir::homePath()};
    // What each place holds before: a file left by another program's dialog must stay as it is.
    const auto state = [&places] {
        QStringList seen;
        for (const QString& place : places) {
            for (const QString& name : {QStringLiteral("/QtProject.conf"), QStringLiteral("/QtProject")}) {
                const QFileInfo info(place + name);
                seen << info.filePath()
                            + (info.exists() ? QStringLiteral(" %1 %2")
                                                   .arg(info.size())
                                                   .arg(info.lastModified().toMSecsSinceEpoch())
                                             : QStringLiteral(" absent"));
            }
        }
        return seen;
    };
    const QStringList before = state();
    QtUserPrompts prompts;
    WhenDialogUp([](QFileDialog* dialog) { dialog->reject(); });
    QVERIFY(!prompts.ChooseOpenFile(nullptr, kDescription, kPatterns, dir.filePath(QStringLiteral("game.nes"))));
    WhenDialogUp([&](QFileDialog* dialog) {
        dialog->selectFile(dir.filePath(QStringLiteral("game.nes")));
        static_cast<QDialog*>(dialog)->accept();
    });
    QCOMPARE(prompts.ChooseOpenFile(nullptr, kDescription, kPatterns, QString()).value_or(QString()),
             dir.filePath(QStringLiteral("game.nes")));
    QCOMPARE(state(), before);
}

QTEST_MAIN(TestOpenFileDialog)
#include "tst_openfiledialog.moc"
