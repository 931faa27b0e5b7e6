#include "files/TemporaryNames.h"

#include <array>
#include <atomic>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include "files/Interruptions.h"

namespace zunk {

namespace {

constexpr std::size_t kNameSize = 256;
// Fixed storage, as the handler may not allocate: one command writes at most a few hundred files.
struct Slot {
    std::atomic<bool> used{false};
    int folderFd = -1;
    std::array<char, kNameSize> name{};
};
std::array<Slot, 512> g_slots;
} // namespace

int TemporaryNames::Register(int folderFd, const char* name)
{
    if (std::strlen(name) >= kNameSize)
        return -1;
    InstallInterruptionHandlers();
    for (std::size_t i = 0; i < g_slots.size(); ++i) {
        Slot& slot = g_slots[i];
        if (slot.used.load())
            continue;
        slot.folderFd = folderFd;
        std::strcpy(slot.name.data(), name);
        slot.used.store(true); // only now does the handler look at it
        return static_cast<int>(i);
    }
    return -1;
}

void TemporaryNames::Release(int slot)
{
    if (slot >= 0 && slot < static_cast<int>(g_slots.size()))
        g_slots[static_cast<std::size_t>(slot)].used.store(false);
}

void TemporaryNames::RemoveAll()
{
    for (Slot& slot : g_slots)
        if (slot.used.load())
            ::unlinkat(slot.folderFd, slot.name.data(), 0);
}

} // namespace zunk
