#include "formats/InputFile.h"

#include <cstdint>

#include <QFile>

#include "level/RegularInput.h"
#include "resources/FsPath.h"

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
    // Looked at before it is opened: a FIFO, device or socket is refused unopened, never waited on.
    const RegularInput input = OpenRegularInput(FsPath(path), InputAccess::Read);
    if (!input.Opened()) {
        error = FormatError(shownName, QString::fromStdString(input.Reason()));
        return false;
    }
    QFile file;
    if (!file.open(input.descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        error = FormatError(shownName, file.errorString());
        CloseDescriptor(input.descriptor);
        return false;
    }
    if (input.size > static_cast<std::uint64_t>(limit)) {
        error = FormatError(shownName, TooLarge(static_cast<qint64>(input.size), limit));
        return false;
    }
    // The file may grow after the look: never more than limit + 1 bytes.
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
