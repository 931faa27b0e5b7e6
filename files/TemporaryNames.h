#pragma once

namespace zunk {

// Names of temporary files that exist for a moment under a name (where the system cannot make
// an unnamed one, or while a finished one waits to be renamed over the file it replaces). On
// SIGINT, SIGTERM or SIGHUP every name registered here is removed and the signal then ends the
// process as it would have (see Interruptions: during a hold the writer cleans up instead).
// SIGKILL cannot be caught: it may leave one behind.
class TemporaryNames {
public:
    // The slot of `name` in the folder open as `folderFd`, or -1 when every slot is taken (the
    // caller then makes no named file). The name must be shorter than 256 bytes.
    static int Register(int folderFd, const char* name);
    // The name is gone or has become a real file: it is no longer removed on a signal.
    static void Release(int slot);
    // Removes every registered name; safe inside a signal handler.
    static void RemoveAll();
};

} // namespace zunk
