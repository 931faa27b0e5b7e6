#pragma once

#include <QByteArray>
#include <QString>

#include "formats/FormatError.h"

namespace zunk::cli {

// Writes bytes to path so that path afterwards holds either all of them or what it held before
// (nothing, for a new file): a temporary file in the same folder, flushed to the disk, then renamed
// over path. Without `replace` an existing path is refused, also one that appears meanwhile.
// Errors name the file as `shownName`.
bool WriteWholeFile(const QString& path, const QString& shownName, const QByteArray& bytes, bool replace,
                    FormatError& error);

} // namespace zunk::cli
