#include "platform/StandInRegistry.h"

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "platform/SysInfoRegistry.h"

namespace zunk::reg {

MemoryRegistry MakeStandInRegistry(std::string_view searchPath)
{
    MemoryRegistry registry;
    const std::string program = FindSysInfoProgram(searchPath);
    if (!program.empty()) {
        // The path as found, never quoted: the launcher takes a command that names a file as a
        // whole as that program, and no quoting survives a folder name that holds quotes itself.
        std::vector<BYTE> data(program.begin(), program.end());
        data.push_back(0); // stored with its terminator, as Windows stores text
        registry.SetValue(HKEY_LOCAL_MACHINE, kSysInfoKey, kSysInfoValue, REG_SZ, std::move(data));
    }
    return registry;
}

StandInRegistry::StandInRegistry(std::function<std::string()> searchPath) : m_searchPath(std::move(searchPath))
{}

LONG StandInRegistry::RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM samDesired, PHKEY result)
{
    // Only while no handle is out: rebuilding would leave an open key pointing at nothing.
    if (m_registry.OpenKeyCount() == 0)
        m_registry = MakeStandInRegistry(m_searchPath());
    return m_registry.RegOpenKeyExA(key, subKey, options, samDesired, result);
}

LONG StandInRegistry::RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                                       LPDWORD dataSize)
{
    return m_registry.RegQueryValueExA(key, valueName, reserved, type, data, dataSize);
}

LONG StandInRegistry::RegCloseKey(HKEY key)
{
    return m_registry.RegCloseKey(key);
}

#if !defined(_WIN32)

RegistryApi& PlatformRegistry()
{
    static StandInRegistry registry([] {
        const char* searchPath = std::getenv("PATH");
        return std::string(searchPath != nullptr ? searchPath : "");
    });
    return registry;
}

#endif

} // namespace zunk::reg
