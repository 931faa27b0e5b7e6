// Every kind of file a user may pick in File / Open ROM, taken through the real main window:
// open, load, paint, something happening to the file, save, close. Afterwards the file is
// compared byte for byte with what it must hold: its length never changes, no byte outside the
// saved level changes, and every failed save is put before the user with its reason.

#include <array>
#include <cstdint>
#include <optional>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <fcntl.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include "FaultyRomFile.h"
#include "RomFixture.h"
#include "ScriptedPrompts.h"
#include "editor/frm_LevEdit.h"
#include "level/RomFile.h"
#include "level/mdl_Const.h"

using zunk::test::FsPath;
using zunk::test::OffsetOf;
using zunk::test::RomFaults;
using zunk::test::RomFixture;
using zunk::test::ScopedFaultyOpener;
using zunk::test::ScriptedPrompts;

namespace {

constexpr qint64 kFourGiB = qint64(4) << 30;
// Files up to this size are compared whole; larger ones by head, tail and a walk over their data.
constexpr qint64 kWholeCompareLimit = qint64(16) << 20;
constexpr qint64 kHeadSize = qint64(1) << 20;
constexpr qint64 kTailSize = 4096;

// What a path holds, enough to tell any change: its type and, for a file, every byte. A large
// sparse file keeps its head and tail, and the proof that everything between reads as zero.
struct Snapshot {
    bool exists = false;
    bool regular = false;
    bool directory = false;
    qint64 size = 0;
    QByteArray head;
    QByteArray tail;
    bool middleIsZero = true;

    bool operator==(const Snapshot&) const = default;
};

bool RangeIsZero(int fd, qint64 from, qint64 to)
{
    QByteArray chunk(1 << 20, '\0');
    qint64 pos = from;
    while (pos < to) {
        // Holes read as zero by definition: read only where the file has data.
        const off_t data = ::lseek(fd, pos, SEEK_DATA);
        if (data < 0)
            return errno == ENXIO; // no data after pos
        if (data >= to)
            return true;
        const off_t hole = ::lseek(fd, data, SEEK_HOLE);
        const qint64 end = std::min<qint64>(hole < 0 ? to : hole, to);
        for (qint64 at = data; at < end;) {
            const qint64 n = std::min<qint64>(chunk.size(), end - at);
            if (::pread(fd, chunk.data(), size_t(n), at) != n)
                return false;
            if (chunk.left(n).count('\0') != n)
                return false;
            at += n;
        }
        pos = end;
    }
    return true;
}

Snapshot Take(const QString& path)
{
    Snapshot s;
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return s;
    s.exists = true;
    s.directory = S_ISDIR(st.st_mode);
    // A link is taken as what it points at; the link itself is checked by its test.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return s;
    s.regular = true;
    s.size = st.st_size;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        qFatal("cannot read %s", qPrintable(path));
    const qint64 headSize = s.size <= kWholeCompareLimit ? s.size : kHeadSize;
    const qint64 tailSize = s.size <= kWholeCompareLimit ? 0 : kTailSize;
    s.head.resize(headSize);
    s.tail.resize(tailSize);
    if (::pread(fd, s.head.data(), size_t(headSize), 0) != headSize
        || ::pread(fd, s.tail.data(), size_t(tailSize), s.size - tailSize) != tailSize)
        qFatal("short read of %s", qPrintable(path));
    if (tailSize > 0)
        s.middleIsZero = RangeIsZero(fd, headSize, s.size - tailSize);
    ::close(fd);
    return s;
}

// The 336 bytes of a level as the store must read them: bytes past the end of the file are 0.
QByteArray LevelBytesIn(const Snapshot& s, int level)
{
    QByteArray bytes = s.head.mid(OffsetOf(level), zunk::kPackedLevelSize);
    bytes.resize(zunk::kPackedLevelSize, '\0');
    return bytes;
}

int Nibble(const QByteArray& packed, int cell)
{
    const auto b = static_cast<std::uint8_t>(packed[cell / 2]);
    return cell % 2 == 0 ? b >> 4 : b & 0x0F;
}

void SetNibble(QByteArray& packed, int cell, int code)
{
    auto b = static_cast<std::uint8_t>(packed[cell / 2]);
    b = cell % 2 == 0 ? std::uint8_t((b & 0x0F) | (code << 4)) : std::uint8_t((b & 0xF0) | code);
    packed[cell / 2] = static_cast<char>(b);
}

// Lets the calling thread meet file permissions as an ordinary user, as root ignores file modes.
class ScopedFsUser {
public:
    explicit ScopedFsUser(uid_t uid) : m_previous(::geteuid() == 0 ? ::setfsuid(uid) : -1) {}
    ~ScopedFsUser()
    {
        if (m_previous >= 0)
            ::setfsuid(static_cast<uid_t>(m_previous));
    }
    ScopedFsUser(const ScopedFsUser&) = delete;
    ScopedFsUser& operator=(const ScopedFsUser&) = delete;

private:
    int m_previous;
};

constexpr uid_t kNobody = 65534;

// Cells painted before the save, by pixel position: the top-left cell, row 1 column 2, the last one.
struct Stroke {
    float x;
    float y;
    int cell;
};
constexpr std::array<Stroke, 3> kStrokes{{{3, 3, 0}, {37, 21, 30}, {445, 380, 671}}};

} // namespace

class TestRomFiles : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { CloseRomFile(); }

    void pickedFile_data();
    void pickedFile();
};

void TestRomFiles::pickedFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("loadFailure"); // reason shown for the load; empty: it loads
    QTest::addColumn<QString>("saveFailure"); // reason shown for the save; empty: no message
    QTest::addColumn<bool>("written");        // the painted level is in the file afterwards

    // Nothing to open: the command ends silently and nothing appears at the path.
    QTest::newRow("folder") << "folder" << false << 1 << ""
                            << "" << false;
    QTest::newRow("missing file") << "missing" << false << 1 << ""
                                  << "" << false;
    QTest::newRow("link to nothing") << "dangling link" << false << 1 << ""
                                     << "" << false;
    QTest::newRow("named pipe") << "fifo" << false << 1 << ""
                                << "" << false;
    QTest::newRow("device") << "device" << false << 1 << ""
                            << "" << false;
    // Short files read as 0 past their end; a save never grows them.
    QTest::newRow("empty file") << "empty" << true << 1 << ""
                                << "too short" << false;
    QTest::newRow("100 bytes") << "100 bytes" << true << 1 << ""
                               << "too short" << false;
    QTest::newRow("ends inside level 112") << "ends in 112" << true << 112 << ""
                                           << "too short" << false;
    QTest::newRow("ends inside level 112, level 111") << "ends in 112" << true << 111 << ""
                                                      << "" << true;
    // The file cannot take the save.
    QTest::newRow("read-only (seam)") << "read-only seam" << true << 5 << ""
                                      << "Permission denied" << false;
    QTest::newRow("read-only (mode 0444)") << "mode 0444" << true << 5 << ""
                                           << "Permission denied" << false;
    QTest::newRow("write fails") << "write fails" << true << 5 << ""
                                 << "No space left on device" << false;
    // The bytes reached the file, but not surely the disk: the user must hear of it.
    QTest::newRow("flush fails") << "flush fails" << true << 5 << ""
                                 << "Input/output error" << true;
    // A failed load leaves another level's grid in memory, so the save writes nothing, and says so.
    QTest::newRow("read fails") << "read fails" << true << 5 << "Input/output error"
                                << "was not read" << false;
    // Another process changes the file between the load and the save.
    QTest::newRow("truncated inside the level") << "truncated inside" << true << 5 << ""
                                                << "too short" << false;
    QTest::newRow("truncated after the level") << "truncated after" << true << 5 << ""
                                               << "" << true;
    QTest::newRow("deleted") << "deleted" << true << 5 << ""
                             << "has been deleted" << false;
    // The name no longer leads to the open file: a save there would change a file the user does not see.
    QTest::newRow("replaced by another file") << "replaced" << true << 5 << ""
                                              << "moved or replaced" << false;
    QTest::newRow("moved away, a copy in its place") << "moved, copied back" << true << 5 << ""
                                                     << "moved or replaced" << false;
    QTest::newRow("deleted, a hard link left") << "deleted, link left" << true << 5 << ""
                                               << "moved or replaced" << false;
    // Unusual but sound files.
    QTest::newRow("link to a ROM") << "link" << true << 17 << ""
                                   << "" << true;
    QTest::newRow("4 GiB sparse ROM") << "4 GiB" << true << 112 << ""
                                      << "" << true;
    QTest::newRow("spaces and non-ASCII name") << "unusual name" << true << 97 << ""
                                               << "" << true;
}

void TestRomFiles::pickedFile()
{
    QFETCH(QString, kind);
    QFETCH(bool, opens);
    QFETCH(int, level);
    QFETCH(QString, loadFailure);
    QFETCH(QString, saveFailure);
    QFETCH(bool, written);

    RomFixture fixture;
    QVERIFY(fixture.IsValid());
    RomFaults faults;
    std::optional<ScopedFaultyOpener> faultyOpener;
    if (kind == "read-only seam" || kind == "write fails" || kind == "flush fails" || kind == "read fails")
        faultyOpener.emplace(faults);

    // The file the user picks.
    QString path = fixture.Path(QStringLiteral("level.nes"));
    if (kind == "folder") {
        QVERIFY(QDir().mkpath(path));
    } else if (kind == "dangling link") {
        QVERIFY(QFile::link(fixture.Path(QStringLiteral("gone.nes")), path));
    } else if (kind == "fifo") {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == "device") {
        path = QStringLiteral("/dev/null");
    } else if (kind == "empty") {
        fixture.Write(QStringLiteral("level.nes"), {});
    } else if (kind == "100 bytes") {
        fixture.WriteRom(QStringLiteral("level.nes"), 100);
    } else if (kind == "ends in 112") {
        fixture.WriteRom(QStringLiteral("level.nes"), OffsetOf(112) + 100);
    } else if (kind == "link") {
        const QString target = fixture.WriteRom(QStringLiteral("target.nes"));
        QVERIFY(QFile::link(target, path));
    } else if (kind == "4 GiB") {
        fixture.WriteRom(QStringLiteral("level.nes"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite) && file.resize(kFourGiB));
        QVERIFY(file.seek(kFourGiB - 8) && file.write("LAST8BYT", 8) == 8);
    } else if (kind == "unusual name") {
        path = fixture.WriteRom(QString::fromUtf8("My ROM \xC3\xA9t\xC3\xA9 \xE6\xB3\xA1\xE6\xB3\xA1 (copy).nes"));
    } else if (kind != "missing") {
        fixture.WriteRom(QStringLiteral("level.nes"));
    }
    if (kind == "mode 0444") {
        // An ordinary user must reach the file; root is made one for the open below. The group
        // gets what others get, as root's groups stay on.
        QVERIFY(QFile::setPermissions(QFileInfo(path).absolutePath(), QFile::ReadOwner | QFile::WriteOwner
                                                                          | QFile::ExeOwner | QFile::ExeGroup
                                                                          | QFile::ExeOther));
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    }
    faults.readOnly = kind == "read-only seam";
    faults.failRead = kind == "read fails";

    ScriptedPrompts prompts;
    frm_LevEdit w(prompts);
    w.SetEndProcess([] {});
    const Snapshot original = Take(path);
    prompts.files.push_back(path);
    {
        ScopedFsUser user(kind == "mode 0444" ? kNobody : ::geteuid());
        w.mnu_File_Open_Click();
    }
    QVERIFY2(zunk::ProcessRomFile().IsOpen() == opens, zunk::ProcessRomFile().LastOpenFailure().c_str());
    QCOMPARE(w.cmd_load->isEnabled(), opens);
    QCOMPARE(w.mnu_File_Open->isEnabled(), !opens);
    QCOMPARE(prompts.Count(QStringLiteral("message")), 0); // an open fails silently
    if (!opens) {
        QCOMPARE(Take(path), original);
        return;
    }

    // Load: the grid holds the level's bytes, 0 past the end of the file.
    const auto gridBefore = LevelTiles;
    w.txt_curLevel->setText(QString::number(level));
    w.cmd_load_Click();
    const QByteArray loaded = LevelBytesIn(original, level);
    if (loadFailure.isEmpty()) {
        // A level past the end of the file loads all the same, and is told of once.
        const bool pastEnd = original.size < OffsetOf(level) + zunk::kPackedLevelSize;
        QCOMPARE(prompts.Count(QStringLiteral("message")), pastEnd ? 1 : 0);
        if (pastEnd)
            QVERIFY2(prompts.shown.back().text.contains(QStringLiteral("too short")),
                     qPrintable(prompts.shown.back().text));
        for (int cell = 0; cell < zunk::kCellCount; ++cell)
            QCOMPARE(int(LevelTiles[std::size_t(cell)]), Nibble(loaded, cell));
    } else {
        QCOMPARE(prompts.Count(QStringLiteral("message")), 1);
        QVERIFY2(prompts.shown.back().text.contains(loadFailure), qPrintable(prompts.shown.back().text));
        QVERIFY(LevelTiles == gridBefore);
    }

    // Paint a code into each stroke's cell that differs from what is there.
    QByteArray painted = LevelBytesIn(original, level);
    for (const Stroke& s : kStrokes) {
        const int code = (LevelTiles[std::size_t(s.cell)] + 5) % 16;
        w.pic_tileset_Click(code);
        w.pic_level_MouseMove(1, 0, s.x, s.y);
        SetNibble(painted, s.cell, code);
    }
    faults.failRead = false;

    // What happens to the file meanwhile; otherName is where the open file may go.
    const QString otherName = fixture.Path(QStringLiteral("level.bak"));
    if (kind == "truncated inside" || kind == "truncated after") {
        const qint64 length = kind == "truncated inside" ? OffsetOf(level) + 100 : OffsetOf(level + 1);
        QCOMPARE(QProcess::execute(QStringLiteral("truncate"), {QStringLiteral("-s"), QString::number(length), path}),
                 0);
    } else if (kind == "deleted") {
        QVERIFY(QFile::remove(path));
    } else if (kind == "moved, copied back") {
        // mv level.nes level.bak; cp level.bak level.nes
        QVERIFY(QFile::rename(path, otherName));
        QVERIFY(QFile::copy(otherName, path));
    } else if (kind == "deleted, link left") {
        QCOMPARE(::link(QFile::encodeName(path).constData(), QFile::encodeName(otherName).constData()), 0);
        QVERIFY(QFile::remove(path));
    } else if (kind == "replaced") {
        // As a tool that writes a new file and renames it over the old one.
        const QString fresh = fixture.WriteRom(QStringLiteral("fresh.nes"), zunk::test::kTypicalRomSize, 99);
        QCOMPARE(::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(path).constData()), 0);
    }
    faults.failWrite = kind == "write fails";
    faults.failFlush = kind == "flush fails";

    const Snapshot before = Take(path);
    const Snapshot otherBefore = Take(otherName);
    prompts.shown.clear();
    w.cmd_save_Click();
    if (saveFailure.isEmpty()) {
        QCOMPARE(prompts.Count(QStringLiteral("message")), 0);
    } else {
        QCOMPARE(prompts.Count(QStringLiteral("message")), 1);
        const QString text = prompts.shown.back().text;
        QVERIFY2(text.contains(QStringLiteral("could not be saved")) && text.contains(saveFailure), qPrintable(text));
    }
    prompts.answers.push_back(false); // No to "Save Before Closing ?"
    w.mnu_File_Close_Click();
    QVERIFY(!zunk::ProcessRomFile().IsOpen());

    Snapshot expected = before;
    if (written)
        expected.head.replace(OffsetOf(level), zunk::kPackedLevelSize, painted);
    const Snapshot after = Take(path);
    QCOMPARE(after.size, expected.size);
    QCOMPARE(after.tail, expected.tail);
    QVERIFY(after.middleIsZero);
    QVERIFY(after.head == expected.head);
    QCOMPARE(after, expected);
    QCOMPARE(Take(otherName), otherBefore); // the file under its other name is left alone too
    if (kind == "link")
        QVERIFY(QFileInfo(path).isSymLink());
}

QTEST_MAIN(TestRomFiles)
#include "tst_romfiles.moc"
