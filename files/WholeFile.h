#pragma once

#include <QByteArray>
#include <QString>

#include "files/CommandInputs.h"
#include "files/FileFailure.h"

namespace zunk {

// Writes bytes to path so that path afterwards holds either all of them or what it held before
// (nothing, for a new file), as OutputFiles writes one file: only a new name or, with `replace`,
// a regular file that is none of `inputs`; never through a link. Missing folders on the way are
// made (and removed again when the writing fails). "-" is refused, as are paths naming a folder:
// the callers print their report on standard output. Throws FileFailure naming the file as path.
void WriteWholeFile(const QString& path, const QByteArray& bytes, bool replace, const CommandInputs& inputs);

} // namespace zunk
