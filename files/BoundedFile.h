#pragma once

#include <QByteArray>
#include <QString>

#include "files/RegularInput.h"

namespace zunk {

// A file the programs read whole, within a limit: a named file only when it is a regular file
// (opened as OpenRegularInput opens one: never a FIFO or a device), or standard input through a
// copy of its descriptor, whatever it is. No more than the limit and one byte are ever read: a
// file may grow after its size was looked at, and a pipe has no size to look at first.
class BoundedFile {
public:
    BoundedFile() = default;
    ~BoundedFile();
    BoundedFile(const BoundedFile&) = delete;
    BoundedFile& operator=(const BoundedFile&) = delete;

    // False when it could not be opened; Opening() then says why.
    bool Open(const QString& path);
    bool OpenStandardInput();

    // What opening found: why it failed, or what the file is, its identity and its size.
    const RegularInput& Opening() const { return m_input; }
    // Why it is not open, as words to follow its name ("is a FIFO, not a regular file").
    QString Reason() const { return QString::fromStdString(m_input.Reason()); }

    // The next bytes, at most limit + 1 of them; false with the errno of a read that failed, for a
    // caller that words the system's errors its own way.
    bool ReadAtMost(qint64 limit, QByteArray& bytes, int& error);
    // All of it within `limit`: a regular file is refused by its size before a byte is read. Throws
    // FileFailure naming the file as `shown`.
    QByteArray ReadWhole(qint64 limit, const QString& shown);

private:
    RegularInput m_input;
};

// What refuses an input over its limit: from its size, and where only its bytes told.
QString TooLargeText(qint64 size, qint64 limit);
QString MoreThanLimitText(qint64 limit);

// Reads the whole regular file at path within `limit`; throws FileFailure naming it as `shown`.
QByteArray ReadWholeRegularFile(const QString& path, const QString& shown, qint64 limit);

} // namespace zunk
