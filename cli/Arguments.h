#pragma once

#include <string>
#include <vector>

#include <QString>

#include "resources/TileLooks.h"

namespace zunk::cli {

// A path as the command line gave it, in the file system's encoding; throws CommandFailure for
// bytes that would not come back unchanged from the text.
QString PathArgument(const std::string& argument);
// The levels of a level list argument; throws CommandFailure naming the bad part.
std::vector<int> LevelsArgument(const std::string& argument);
// The look of --look (plain, symbols or codes; empty: plain), or of the older --symbols flag, which
// means --look symbols; throws CommandFailure for another name or a --look that --symbols contradicts.
TileLook LookArgument(const std::string& look, bool symbols);
// "level-005" for level 5: the base name of every per-level file.
QString LevelBaseName(int level);

} // namespace zunk::cli
