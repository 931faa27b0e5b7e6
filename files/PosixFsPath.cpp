/*
 * Converts a Qt path to a standard one.
 */
#include "files/FsPath.h"

#include <QFile>

namespace zunk {

std::filesystem::path FsPath(const QString& path)
{
    // QFile's own encoding, so both name the same file.
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

} // namespace zunk
