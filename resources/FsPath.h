#pragma once

#include <filesystem>

#include <QFile>
#include <QString>

namespace zunk {

// A file name for the standard library. On Windows it goes as UTF-16: the C++ library reads an
// 8-bit name in the C locale there, one byte per character, which is not the UTF-8 the name holds.
inline std::filesystem::path FsPath(const QString& path)
{
#if defined(_WIN32)
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

} // namespace zunk
