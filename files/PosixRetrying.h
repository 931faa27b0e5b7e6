#pragma once

#include <cerrno>

namespace zunk {

// Makes a system call again while a signal breaks it off (EINTR), as a handler installed
// without SA_RESTART lets it; returns what the last one returned.
inline auto Retrying(const auto& call)
{
    decltype(call()) rc;
    do {
        rc = call();
    } while (rc < 0 && errno == EINTR);
    return rc;
}

} // namespace zunk
