/*
 * Reads an input into memory without letting its length run past a limit. Opening leaves in
 * m_input either a descriptor, which the destructor closes, or the reason for the refusal.
 * ReadWhole checks a regular file's size first, then relies on ReadAtMost, whose one extra byte
 * shows that the limit was passed.
 */
#include "files/BoundedFile.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "files/FileFailure.h"
#include "files/FsPath.h"

namespace zunk {

namespace {

QString SystemText(int error)
{
    return QString::fromStdString(std::system_category().message(error));
}

} // namespace

QString TooLargeText(qint64 size, qint64 limit)
{
    return QStringLiteral("%1 bytes, more than the %2 an input of this kind may have").arg(size).arg(limit);
}

QString MoreThanLimitText(qint64 limit)
{
    return QStringLiteral("more than the %1 bytes an input of this kind may have").arg(limit);
}

BoundedFile::~BoundedFile()
{
    if (m_input.Opened())
        CloseDescriptor(m_input.descriptor);
}

bool BoundedFile::Open(const QString& path)
{
    m_input = OpenRegularInput(FsPath(path), InputAccess::Read);
    return m_input.Opened();
}

bool BoundedFile::OpenStandardInput()
{
    m_input = zunk::OpenStandardInput();
    return m_input.Opened();
}

bool BoundedFile::ReadAtMost(qint64 limit, QByteArray& bytes, int& error)
{
    // Room for what the size says, grown as the file proves longer, up to one byte past the limit.
    const qint64 expected = m_input.refused == NotRegular::No ? static_cast<qint64>(m_input.size) : 0;
    // The extra byte lets a file of the expected size reach its end without the buffer growing: 10
    // bytes under a limit of 100 get room for 11, so the last read still has a byte to ask for.
    bytes.resize(static_cast<qsizetype>(std::min(expected, limit) + 1));
    qsizetype filled = 0;
    while (filled <= limit) {
        // A full buffer would make the read ask for 0 bytes and look like the end of the file.
        if (filled == bytes.size())
            bytes.resize(std::min<qsizetype>(bytes.size() * 2, limit + 1));
        const long long got =
            ReadDescriptor(m_input.descriptor, bytes.data() + filled, static_cast<std::size_t>(bytes.size() - filled));
        if (got < 0) {
            // Saved first, as later calls may change errno.
            error = errno;
            bytes.clear();
            return false;
        }
        if (got == 0)
            break;
        filled += static_cast<qsizetype>(got);
    }
    bytes.truncate(filled);
    return true;
}

QByteArray BoundedFile::ReadWhole(qint64 limit, const QString& shown)
{
    if (m_input.refused == NotRegular::No && m_input.size > static_cast<std::uint64_t>(limit))
        throw FileFailure(shown, TooLargeText(static_cast<qint64>(m_input.size), limit));
    QByteArray bytes;
    if (int error = 0; !ReadAtMost(limit, bytes, error))
        throw FileFailure(shown, SystemText(error));
    // The full length is unknown here, so the message gives only the limit.
    if (bytes.size() > limit)
        throw FileFailure(shown, MoreThanLimitText(limit));
    return bytes;
}

QByteArray ReadWholeRegularFile(const QString& path, const QString& shown, qint64 limit)
{
    BoundedFile file;
    if (!file.Open(path))
        throw FileFailure(shown, file.Reason());
    return file.ReadWhole(limit, shown);
}

} // namespace zunk
