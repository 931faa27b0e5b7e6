#pragma once

#include <atomic>

// What the two halves of Interruptions share: how many holds are on, the first signal noted, and
// whether a writer took it. Lock-free atomics, as a signal handler reads and writes them.
namespace zunk::interruption {

inline std::atomic<int> holds{0};
inline std::atomic<int> noted{0};
inline std::atomic<bool> taken{false};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

// Notes the signal when a hold is on or a signal was taken, and says so; otherwise the caller ends
// the process as the signal would.
inline bool NoteIfHeld(int signal)
{
    if (holds.load() == 0 && !taken.load())
        return false;
    int none = 0;
    noted.compare_exchange_strong(none, signal);
    return true;
}

// Ends the process by a signal noted during a hold and never taken (each half has its own way).
void EndNoted(int signal);

} // namespace zunk::interruption
