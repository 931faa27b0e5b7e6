#pragma once

#include <cstdint>

#include <sys/stat.h>
#if defined(__linux__)
#include <sys/sysmacros.h>
#endif

#include "files/FileIdentity.h"

namespace zunk {

// The identity a look at a file gives, the one way every POSIX half takes it.
inline FileIdentity IdentityOf(const struct stat& st)
{
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

#if defined(__linux__) && defined(STATX_INO)
// The same from statx, whose device comes in two halves.
inline FileIdentity IdentityOf(const struct statx& sx)
{
    return {static_cast<std::uint64_t>(makedev(sx.stx_dev_major, sx.stx_dev_minor)),
            static_cast<std::uint64_t>(sx.stx_ino)};
}
#endif

} // namespace zunk
