#pragma once

#include <filesystem>

#include <QString>

namespace zunk {

// A file name for the standard library. On Windows it goes as UTF-16: the C++ library reads an
// 8-bit name in the C locale there, one byte per character, which is not the UTF-8 the name holds.
std::filesystem::path FsPath(const QString& path);

} // namespace zunk
