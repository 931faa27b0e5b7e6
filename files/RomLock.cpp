#include "files/RomLock.h"

#include <chrono>
#include <thread>

#include "files/FileFailure.h"

namespace zunk {

RomLock::RomLock(const QString& path, const QString& shown, int seconds)
{
    const std::intptr_t handle = Open(path);
    if (handle == -1)
        return; // the store opened it already; without a second handle there is no lock to take
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        switch (TryLock(handle)) {
        case Attempt::Taken:
            m_handle = handle;
            return;
        case Attempt::NoLocks:
            Close(handle); // a file system without locks: as before
            return;
        case Attempt::Busy:
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            Close(handle);
            throw FileFailure(shown, QStringLiteral("is locked by another import (or another program) that did not "
                                                    "finish in %1 seconds; nothing was written (import again)")
                                         .arg(seconds));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

RomLock::~RomLock()
{
    if (m_handle != -1)
        Close(m_handle);
}

} // namespace zunk
