// The store's file access against limits the system itself imposes: a file system that is full
// where the ROM has holes, a file-size limit, and the kernel's pseudo files. Afterwards each file
// is compared byte for byte with what it held before the save.
//
// The full file system is a small tmpfs mounted in a mount namespace of this process alone;
// where the machine does not allow that (no root, a sandbox), those cases are skipped.

#include <cerrno>
#include <cstring>
#include <optional>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/vfs.h>
#include <unistd.h>

#include "RomFixture.h"
#include "level/RomFile.h"
#include "level/mdl_Const.h"
#include "level/mdl_func.h"
#include "level/mdl_init.h"

using zunk::test::FsPath;
using zunk::test::OffsetOf;
using zunk::test::RomFixture;

namespace {

// Why this process cannot mount a file system of its own; empty when it can.
QString g_noPrivateMounts;

void EnterPrivateMountNamespace()
{
    if (::unshare(CLONE_NEWNS) != 0) {
        g_noPrivateMounts =
            QStringLiteral("cannot make a mount namespace: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    // Nothing mounted here may show outside the process.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        g_noPrivateMounts =
            QStringLiteral("cannot make the mounts private: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
}

// A tmpfs of the given size on a new temporary folder, unmounted at the end.
class SmallTmpfs {
public:
    explicit SmallTmpfs(const char* size)
    {
        if (!g_noPrivateMounts.isEmpty()) {
            m_failure = g_noPrivateMounts;
            return;
        }
        const QByteArray options = QByteArray("size=") + size + ",mode=0700";
        if (::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", 0, options.constData()) != 0)
            m_failure = QStringLiteral("cannot mount a tmpfs: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        else
            m_mounted = true;
    }
    ~SmallTmpfs()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }
    SmallTmpfs(const SmallTmpfs&) = delete;
    SmallTmpfs& operator=(const SmallTmpfs&) = delete;

    bool mounted() const { return m_mounted; }
    const QString& failure() const { return m_failure; }
    QString Path(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    QString m_failure;
    bool m_mounted = false;
};

// Writes bytes to path, leaving [holeFrom, holeTo) unwritten: a hole that takes no room until
// something is written there. The hole reads as zero, so bytes there must be zero.
bool WriteSparse(const QString& path, const QByteArray& bytes, qsizetype holeFrom, qsizetype holeTo)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const auto put = [&](qsizetype from, qsizetype to) {
        return ::pwrite(fd, bytes.constData() + from, size_t(to - from), off_t(from)) == to - from;
    };
    const bool ok = put(0, holeFrom) && put(holeTo, bytes.size());
    return ::close(fd) == 0 && ok;
}

// Fills the file system that holds path until it has no room left.
void FillUp(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    QVERIFY(fd >= 0);
    const QByteArray block(4096, 'F');
    while (::write(fd, block.constData(), size_t(block.size())) > 0) {
    }
    const int error = errno;
    ::close(fd);
    QCOMPARE(error, ENOSPC);
}

// Soft file-size limit for its lifetime (the shell's ulimit -f), the old one restored after.
class ScopedFileSizeLimit {
public:
    explicit ScopedFileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        struct rlimit limit = m_old;
        limit.rlim_cur = bytes;
        m_set = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~ScopedFileSizeLimit()
    {
        if (m_set)
            ::setrlimit(RLIMIT_FSIZE, &m_old);
    }
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

    bool set() const { return m_set; }

private:
    struct rlimit m_old {};
    bool m_set = false;
};

} // namespace

class TestRomFileSystem : public QObject {
    Q_OBJECT

private:
    std::int16_t m_curLevel = 0;

    // Rows 0 and 5 of the grid get other codes, so that the save spans the whole level.
    static void PaintRows0And5()
    {
        for (int row : {0, 5}) {
            for (int column = 0; column < 28; ++column) {
                auto& code = LevelTiles[std::size_t(row * 28 + column)];
                code = static_cast<std::int16_t>((code + 7) % 16);
            }
        }
    }

private slots:
    void initTestCase()
    {
        InitLevelOffsets();
        BindCurLevel(&m_curLevel);
    }
    void cleanup()
    {
        CloseRomFile();
        m_curLevel = 0;
    }

    // A level that straddles a page boundary into a hole of a sparse ROM, on a full file system:
    // the first page's part could be written, the rest finds no room. The save must fail, say
    // why, and leave every byte as it was. A level whose pages are all there still saves.
    void fullFileSystem_data()
    {
        if (!g_noPrivateMounts.isEmpty()) // one line for all the cases
            QSKIP(qPrintable(QStringLiteral("no full file system to save into (%1)").arg(g_noPrivateMounts)));
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("holeFrom");
        QTest::addColumn<int>("holeTo");
        QTest::addColumn<bool>("saves");
        QTest::newRow("level 13 runs into a hole") << 13 << 4096 << 12288 << false; // 4048..4383
        QTest::newRow("level 14 inside a hole") << 14 << 4096 << 12288 << false;    // 4384..4719
        QTest::newRow("level 17 just after a hole") << 17 << 4096 << 8192 << true;  // 8208..8543
    }
    void fullFileSystem()
    {
        QFETCH(int, level);
        QFETCH(int, holeFrom);
        QFETCH(int, holeTo);
        QFETCH(bool, saves);
        const SmallTmpfs fs("256k");
        if (!fs.mounted())
            QSKIP(qPrintable(QStringLiteral("no full file system to save into (%1)").arg(fs.failure())));
        QByteArray image = RomFixture::MakeBytes(zunk::test::kTypicalRomSize, 13);
        image.replace(holeFrom, holeTo - holeFrom, QByteArray(holeTo - holeFrom, '\0'));
        const QString path = fs.Path(QStringLiteral("sparse.nes"));
        QVERIFY(WriteSparse(path, image, holeFrom, holeTo));
        FillUp(fs.Path(QStringLiteral("filler")));
        if (QTest::currentTestFailed())
            return;

        QVERIFY(OpenRomFile(FsPath(path)));
        m_curLevel = static_cast<std::int16_t>(level);
        QVERIFY(LoadLevel().ok());
        PaintRows0And5();
        const zunk::Status saved = SaveLevel();
        CloseRomFile();
        if (saves) {
            QVERIFY2(saved.ok(), saved.reason().c_str());
            for (int j = 0; j < zunk::kPackedLevelSize; ++j)
                image[OffsetOf(level) + j] =
                    static_cast<char>(LevelTiles[std::size_t(2 * j)] * 16 + LevelTiles[std::size_t(2 * j + 1)]);
        } else {
            QVERIFY(!saved.ok());
            const QString reason = QString::fromStdString(saved.reason());
            QVERIFY2(reason.contains(QStringLiteral("No space left on device")), qPrintable(reason));
            QVERIFY2(!reason.contains(QStringLiteral("partly")), qPrintable(reason));
        }
        QCOMPARE(RomFixture::Read(path), image);
    }

    // Under a file-size limit below the level's offset (ulimit -f 1), the write fails with EFBIG
    // and is reported; the limit's signal must not end the program.
    void fileSizeLimitIsReported()
    {
        RomFixture fixture;
        QVERIFY(fixture.IsValid());
        const QString path = fixture.WriteRom(QStringLiteral("limited.nes"));
        const QByteArray before = RomFixture::Read(path);
        QVERIFY(OpenRomFile(FsPath(path)));
        m_curLevel = 13;
        QVERIFY(LoadLevel().ok());
        PaintRows0And5();
        std::optional<zunk::Status> saved;
        {
            const ScopedFileSizeLimit limit(1024);
            QVERIFY(limit.set());
            saved = SaveLevel();
        }
        CloseRomFile();
        QVERIFY(!saved->ok());
        QVERIFY2(QString::fromStdString(saved->reason()).contains(QStringLiteral("File too large")),
                 saved->reason().c_str());
        QCOMPARE(RomFixture::Read(path), before);
    }

    // The kernel's files look like regular files with a length, but a write there sets what they
    // stand for. They are refused as any file that cannot be opened, and the reason is kept.
    void kernelFilesAreRefused_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("kind");
        QTest::newRow("proc") << "/proc/self/status"
                              << "proc";
        QTest::newRow("proc, writable") << "/proc/sys/kernel/hostname"
                                        << "proc";
        QTest::newRow("sysfs") << "/sys/class/net/lo/mtu"
                               << "sysfs";
        QTest::newRow("cgroup v2") << "/sys/fs/cgroup/cgroup.procs"
                                   << "cgroup2";
        QTest::newRow("securityfs") << "/sys/kernel/security/lsm"
                                    << "securityfs";
    }
    void kernelFilesAreRefused()
    {
        QFETCH(QString, path);
        QFETCH(QString, kind);
        if (!QFile::exists(path))
            QSKIP(qPrintable(path + QStringLiteral(" is not there on this machine")));
        struct statfs fs {};
        QVERIFY(::statfs(QFile::encodeName(path).constData(), &fs) == 0);
        if (fs.f_type == 0x01021994) // tmpfs: a container's stand-in for the real thing
            QSKIP(qPrintable(path + QStringLiteral(" lies on a tmpfs here")));
        QVERIFY(!OpenRomFile(FsPath(path)));
        QVERIFY(!zunk::ProcessRomFile().IsOpen());
        const QString reason = QString::fromStdString(zunk::ProcessRomFile().LastOpenFailure());
        QVERIFY2(reason.contains(QStringLiteral("kernel's ") + kind + QStringLiteral(" interface")),
                 qPrintable(reason));
    }
};

int main(int argc, char** argv)
{
    // Before any thread exists: a process with threads cannot take a mount namespace of its own.
    EnterPrivateMountNamespace();
    QCoreApplication app(argc, argv);
    TestRomFileSystem test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_romfile_system.moc"
