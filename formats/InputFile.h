#pragma once

#include <QByteArray>
#include <QString>

#include "formats/FormatError.h"

namespace zunk {

// Reads a whole input file of at most `limit` bytes. Only a regular file is read: anything else (a
// FIFO, a device, a socket, a folder) is refused without being opened. A larger file is refused
// from its size alone, and no more than limit + 1 bytes are ever read (it may grow meanwhile).
// Errors name the file as `shownName`.
bool ReadInputFile(const QString& path, const QString& shownName, qint64 limit, QByteArray& bytes, FormatError& error);

} // namespace zunk
