/*
 * Loads an input file whole while bounding the memory it can take. Checks on the path come first,
 * then the read itself is capped and its result checked again. On failure `bytes` is empty and
 * `error` is set.
 */
#include "formats/InputFile.h"

#include <QFile>
#include <QFileInfo>

namespace zunk {

namespace {

QString TooLarge(qint64 size, qint64 limit)
{
    return QStringLiteral("%1 bytes, more than the %2 an input of this kind may have").arg(size).arg(limit);
}

} // namespace

bool ReadInputFile(const QString& path, const QString& shownName, qint64 limit, QByteArray& bytes, FormatError& error)
{
    bytes.clear();
    const QFileInfo info(path);
    if (info.isDir()) {
        error = FormatError(shownName, QStringLiteral("is a folder, not a file"));
        return false;
    }
    // Only a regular file has a size to go by; others are caught after the read.
    if (info.isFile() && info.size() > limit) {
        error = FormatError(shownName, TooLarge(info.size(), limit));
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = FormatError(shownName, file.errorString());
        return false;
    }
    // The extra byte tells a file of exactly `limit` bytes from a longer one.
    bytes = file.read(limit + 1);
    if (file.error() != QFileDevice::NoError) {
        error = FormatError(shownName, file.errorString());
        bytes.clear();
        return false;
    }
    if (bytes.size() > limit) {
        error =
            FormatError(shownName, QStringLiteral("more than the %1 bytes an input of this kind may have").arg(limit));
        bytes.clear();
        return false;
    }
    return true;
}

} // namespace zunk
