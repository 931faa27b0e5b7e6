/*
 * Wraps the throwing OutputFiles writer in a bool result: a CommandFailure becomes false with its
 * details in `error`, which is left unchanged on success.
 */
#include "cli/WholeFile.h"

#include "cli/CommandFailure.h"
#include "cli/OutputFiles.h"

namespace zunk::cli {

bool WriteWholeFile(const QString& path, const QByteArray& bytes, bool replace, const CommandInputs& inputs,
                    FormatError& error)
{
    try {
        // Thrown inside the try, so this refusal reaches the caller as a failed write does.
        if (path == QLatin1String("-"))
            throw CommandFailure(QStringLiteral("-o -"),
                                 QStringLiteral("this command writes its report to standard output, so its file "
                                                "must have a name; nothing was written"));
        OutputFiles::ForFile(path, bytes).WriteAll(replace, inputs);
    } catch (const CommandFailure& failure) {
        error = failure.Error();
        return false;
    }
    return true;
}

} // namespace zunk::cli
