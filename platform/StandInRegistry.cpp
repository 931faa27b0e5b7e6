#include "platform/StandInRegistry.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/SysInfoRegistry.h"

namespace zunk::reg {

MemoryRegistry MakeStandInRegistry(std::string_view searchPath)
{
    MemoryRegistry registry;
    const std::string program = FindSysInfoProgram(searchPath);
    if (!program.empty()) {
        const std::string command = SysInfoCommandLine(program);
        std::vector<BYTE> data(command.begin(), command.end());
        data.push_back(0);  // stored with its terminator, as Windows stores text
        registry.SetValue(HKEY_LOCAL_MACHINE, kSysInfoKey, kSysInfoValue, REG_SZ, std::move(data));
    }
    return registry;
}

#if !defined(_WIN32)

RegistryApi& PlatformRegistry()
{
    static MemoryRegistry registry = [] {
        const char* searchPath = std::getenv("PATH");
        return MakeStandInRegistry(searchPath != nullptr ? searchPath : "");
    }();
    return registry;
}

#endif

} // namespace zunk::reg
