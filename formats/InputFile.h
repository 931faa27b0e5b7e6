#pragma once

#include <QByteArray>
#include <QString>

#include "formats/FormatError.h"

namespace zunk {

// Reads a whole input file of at most `limit` bytes. A larger file is refused from its size alone,
// and no more than limit + 1 bytes are ever read (a pipe or device has no size to look at).
// Errors name the file as `shownName`.
bool ReadInputFile(const QString& path, const QString& shownName, qint64 limit, QByteArray& bytes, FormatError& error);

} // namespace zunk
