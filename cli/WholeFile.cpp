#include "cli/WholeFile.h"

#include "cli/CommandFailure.h"
#include "cli/OutputFiles.h"

namespace zunk::cli {

bool WriteWholeFile(const QString& path, const QByteArray& bytes, bool replace, const CommandInputs& inputs,
                    FormatError& error)
{
    try {
        OutputFiles::ForFile(path, bytes).WriteAll(replace, inputs);
    } catch (const CommandFailure& failure) {
        error = failure.Error();
        return false;
    }
    return true;
}

} // namespace zunk::cli
