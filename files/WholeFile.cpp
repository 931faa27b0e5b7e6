/*
 * Writes a single file by handing it to OutputFiles as a set of one; the name "-" is turned away
 * first, before that work starts.
 */
#include "files/WholeFile.h"

#include "files/FileFailure.h"
#include "files/OutputFiles.h"

namespace zunk {

void WriteWholeFile(const QString& path, const QByteArray& bytes, bool replace, const CommandInputs& inputs)
{
    if (path == QLatin1String("-"))
        throw FileFailure(QStringLiteral("-o -"), QStringLiteral("this command writes its report to standard output, "
                                                                 "so its file must have a name; nothing was written"));
    OutputFiles::ForFile(path, bytes).WriteAll(replace, inputs);
}

} // namespace zunk
