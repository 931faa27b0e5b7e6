/*
 * Hands the path on as wide text, with no narrow code page between.
 */
#include "files/FsPath.h"

namespace zunk {

std::filesystem::path FsPath(const QString& path)
{
    return std::filesystem::path(path.toStdWString());
}

} // namespace zunk
