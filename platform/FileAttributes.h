#pragma once

#include <string>

namespace zunk {

// True when the file at path carries the Windows "system" attribute; always false elsewhere.
bool HasSystemAttribute(const std::string& path);

} // namespace zunk
