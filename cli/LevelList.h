#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zunk::cli {

// Reads a list of level numbers: "5", "1-16", "3,7,9-12" or "all" (1..112). The result is in
// ascending order without repeats. Throws CommandFailure, placed at "levels", naming the bad part.
std::vector<int> ParseLevelList(std::string_view text);

} // namespace zunk::cli
