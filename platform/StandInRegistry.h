#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/MemoryRegistry.h"

namespace zunk::reg {

// The registry that stands in for Windows' elsewhere: below HKEY_LOCAL_MACHINE only the key
// of the System Information tool, whose "PATH" value starts the first system-information
// viewer found on searchPath; nothing at all when none is installed.
MemoryRegistry MakeStandInRegistry(std::string_view searchPath);

// The stand-in registry of a running program. It looks the viewer up afresh whenever a key
// is opened while none is open, which is at every press of "System Info...", so a viewer
// installed or removed while the program runs is seen at the next press.
class StandInRegistry : public RegistryApi {
public:
    // searchPath gives the PATH-style list of folders to search, read at each look-up.
    explicit StandInRegistry(std::function<std::string()> searchPath);

    LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM samDesired, PHKEY result) override;
    LONG RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                          LPDWORD dataSize) override;
    LONG RegCloseKey(HKEY key) override;

    // Number of keys opened and not closed yet.
    std::size_t OpenKeyCount() const { return m_registry.OpenKeyCount(); }

private:
    std::function<std::string()> m_searchPath;
    MemoryRegistry m_registry;
};

} // namespace zunk::reg
