#pragma once

#include <cstdint>

#include <QString>

namespace zunk {

// Held by an import from the moment it reads the levels it judges until they are written and
// flushed, so that two imports into one ROM (two designers pressing Tiled's key at once) take
// turns: each merges against the levels as the other left them, where otherwise the later write
// would undo the earlier one's cells. It is advisory: a file system that cannot lock leaves the
// import as it was, and the editor does not ask for it.
class RomLock {
public:
    // Waits up to `seconds` for the lock on the ROM at `path`; throws FileFailure naming
    // `shown` when another import keeps it longer.
    RomLock(const QString& path, const QString& shown, int seconds = 10);
    ~RomLock();
    RomLock(const RomLock&) = delete;
    RomLock& operator=(const RomLock&) = delete;

private:
    // Each platform's half: a descriptor or handle of the ROM's own (-1 when none could be had),
    // one attempt at its lock, and its closing, which lets the lock go.
    enum class Attempt { Taken, Busy, NoLocks };
    static std::intptr_t Open(const QString& path);
    static Attempt TryLock(std::intptr_t handle);
    static void Close(std::intptr_t handle);

    std::intptr_t m_handle = -1; // a descriptor, or a Windows handle; -1 when none is held
};

} // namespace zunk
