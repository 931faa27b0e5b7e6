#pragma once

#include <string>
#include <vector>

#include <QString>

namespace zunk::cli {

// A path as the command line gave it, in the file system's encoding; throws CommandFailure for
// bytes that would not come back unchanged from the text.
QString PathArgument(const std::string& argument);
// The levels of a level list argument; throws CommandFailure naming the bad part.
std::vector<int> LevelsArgument(const std::string& argument);
// "level-005" for level 5: the base name of every per-level file.
QString LevelBaseName(int level);

} // namespace zunk::cli
