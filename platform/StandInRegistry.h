#pragma once

#include <string_view>

#include "platform/MemoryRegistry.h"

namespace zunk::reg {

// The registry that stands in for Windows' elsewhere: below HKEY_LOCAL_MACHINE only the key
// of the System Information tool, whose "PATH" value starts the first system-information
// viewer found on searchPath; nothing at all when none is installed.
MemoryRegistry MakeStandInRegistry(std::string_view searchPath);

} // namespace zunk::reg
