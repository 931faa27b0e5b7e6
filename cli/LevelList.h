#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zunk::cli {

// Reads a list of level numbers: "5", "1-16", "3,7,9-12" or "all" (1..112). The result is in
// ascending order without repeats. On failure `error` names the bad part and `levels` is empty.
bool ParseLevelList(std::string_view text, std::vector<int>& levels, std::string& error);

} // namespace zunk::cli
