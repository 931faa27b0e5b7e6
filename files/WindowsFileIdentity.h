#pragma once

#include <cstdint>

#include <windows.h>

#include "files/FileIdentity.h"

namespace zunk {

// The volume's serial number and the file's index: what tells one file from another, the one way
// every Windows half takes it.
inline FileIdentity IdentityOf(const BY_HANDLE_FILE_INFORMATION& info)
{
    return {info.dwVolumeSerialNumber, (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

} // namespace zunk
