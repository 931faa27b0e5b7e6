// Files read whole within a limit: a regular file refused by its size first, anything else refused
// without being opened (a FIFO would block the test for ever), and standard input, which has no
// size to look at, read no further than one byte past the limit.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

#include "files/BoundedFile.h"
#include "files/FileFailure.h"

using zunk::BoundedFile;

namespace {

// A failed check here returns from this helper alone: the test is marked as failed, but its caller
// carries on. The QFile is closed on return, which flushes its buffer, so the caller sees the full
// size on disk.
void WriteBytes(const QString& path, qsizetype size)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(QByteArray(size, 'z')), size);
}

// Standard input taken from a pipe holding `bytes`, given back when it goes.
class PipedStandardInput {
public:
    // Keeps a duplicate of the real standard input, since descriptor 0 is about to be replaced.
    explicit PipedStandardInput(const QByteArray& bytes) : m_saved(::dup(0))
    {
        int ends[2];
        if (::pipe(ends) != 0)
            return;
        // Written before anyone reads, so the bytes must fit in the pipe's own buffer or this
        // would block; the cases use 20 and 21. The writing end is closed next, as a reader would
        // otherwise never see the end of the input.
        m_ok = ::write(ends[1], bytes.constData(), static_cast<std::size_t>(bytes.size())) == bytes.size();
        ::close(ends[1]);
        // dup2 stands first so that it runs even when the write fell short. Descriptor 0 then
        // keeps the pipe open, and the spare reading end can be closed.
        m_ok = ::dup2(ends[0], 0) == 0 && m_ok;
        ::close(ends[0]);
    }
    // Also runs when a failed check leaves the test early, so later rows get the real standard
    // input back.
    ~PipedStandardInput()
    {
        ::dup2(m_saved, 0);
        ::close(m_saved);
    }
    bool Ok() const { return m_ok; }

private:
    int m_saved;
    bool m_ok = false;
};

} // namespace

class TestBoundedFile : public QObject {
    Q_OBJECT

private slots:
    // The kind tells namedFiles what to create: "11 bytes" is a file of that size, a leading slash
    // is a path used as it stands, and "missing" matches no branch, so nothing is created.
    void namedFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<qsizetype>("read"); // -1: refused
        QTest::addColumn<QString>("reason");

        QTest::newRow("within the limit") << "10 bytes" << qint64(10) << qsizetype(10) << "";
        QTest::newRow("empty") << "0 bytes" << qint64(10) << qsizetype(0) << "";
        QTest::newRow("a byte over, by its size")
            << "11 bytes" << qint64(10) << qsizetype(-1) << "11 bytes, more than the 10 an input of this kind may have";
        // The link is followed, and the size and type that count are those of its target, 10 bytes
        // within a limit of 10.
        QTest::newRow("through a link") << "link" << qint64(10) << qsizetype(10) << "";
        QTest::newRow("folder") << "folder" << qint64(10) << qsizetype(-1) << "is a folder, not a file";
        QTest::newRow("FIFO") << "fifo" << qint64(10) << qsizetype(-1) << "is a FIFO, not a regular file";
        QTest::newRow("device") << "/dev/null" << qint64(10) << qsizetype(-1) << "is a device, not a regular file";
        // This reason and the next are the system's own texts for ENOENT and ELOOP.
        QTest::newRow("missing") << "missing" << qint64(10) << qsizetype(-1) << "No such file or directory";
        QTest::newRow("link loop") << "loop" << qint64(10) << qsizetype(-1) << "Too many levels of symbolic links";
    }
    void namedFiles()
    {
        QFETCH(QString, kind);
        QFETCH(qint64, limit);
        QFETCH(qsizetype, read);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QString path = dir.filePath(QStringLiteral("input"));
        if (kind.endsWith(QLatin1String(" bytes"))) {
            WriteBytes(path, kind.section(QLatin1Char(' '), 0, 0).toLongLong());
        } else if (kind == QLatin1String("link")) {
            WriteBytes(dir.filePath(QStringLiteral("target")), 10);
            // A relative target is looked up from the link's own folder, so the bare name is
            // enough.
            QVERIFY(QFile::link(QStringLiteral("target"), path));
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("input")));
        } else if (kind == QLatin1String("fifo")) {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == QLatin1String("loop")) {
            // "input" points to "other" and "other" back to "input", so resolving either one never
            // ends at a file.
            QVERIFY(QFile::link(QStringLiteral("other"), path));
            QVERIFY(QFile::link(QStringLiteral("input"), dir.filePath(QStringLiteral("other"))));
        } else if (kind.startsWith(QLatin1Char('/'))) {
            path = kind;
        }

        try {
            // The second argument is the name for messages. It differs from the real path, so the
            // check on File() below proves which of the two a failure carries.
            const QByteArray bytes = zunk::ReadWholeRegularFile(path, QStringLiteral("shown"), limit);
            QVERIFY2(read >= 0, "read, not refused");
            QCOMPARE(bytes.size(), read);
        } catch (const zunk::FileFailure& failure) {
            // A refusal in a row that expected bytes fails here, because read is then 0 or more.
            QCOMPARE(read, qsizetype(-1));
            QCOMPARE(failure.File(), QStringLiteral("shown"));
            QCOMPARE(failure.Message(), reason);
        }
    }

    // The size looked at may be out of date: a read stops one byte past the limit, whatever the file holds.
    void readStopsPastTheLimit()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("large"));
        WriteBytes(path, 4096);
        BoundedFile file;
        QVERIFY(file.Open(path));
        QByteArray bytes;
        int error = 0;
        QVERIFY(file.ReadAtMost(100, bytes, error));
        // 100 + 1: the extra byte tells a file that is too long from one of exactly 100 bytes,
        // without reading all 4096. Going over is not an error at this level, so the call still
        // returns true.
        QCOMPARE(bytes.size(), 101);
    }

    void standardInputHasNoSize_data()
    {
        QTest::addColumn<qsizetype>("size");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<QString>("reason");

        QTest::newRow("within the limit") << qsizetype(20) << qint64(20) << "";
        QTest::newRow("a byte over") << qsizetype(21) << qint64(20)
                                     << "more than the 20 bytes an input of this kind may have";
    }
    void standardInputHasNoSize()
    {
        QFETCH(qsizetype, size);
        QFETCH(qint64, limit);
        QFETCH(QString, reason);
        // Must outlive the reading below, since its destructor puts the old descriptor 0 back.
        const PipedStandardInput piped(QByteArray(size, 'p'));
        QVERIFY(piped.Ok());
        BoundedFile file;
        QVERIFY(file.OpenStandardInput());
        // The pipe is reported as a FIFO, which gets a named path refused, yet ReadWhole still
        // reads it when it is standard input.
        QCOMPARE(file.Opening().refused, zunk::NotRegular::Fifo);
        try {
            QCOMPARE(file.ReadWhole(limit, QStringLiteral("standard input")).size(), size);
            // Reached when nothing was thrown: if all 21 bytes were read against a limit of 20,
            // the row's reason is not empty and this fails.
            QVERIFY(reason.isEmpty());
        } catch (const zunk::FileFailure& failure) {
            QCOMPARE(failure.Message(), reason);
        }
    }
};

QTEST_GUILESS_MAIN(TestBoundedFile)
#include "tst_boundedfile.moc"
