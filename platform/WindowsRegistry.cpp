#include "platform/WindowsRegistry.h"

#if defined(_WIN32)

#include <cstdint>

#include <windows.h>

namespace zunk::reg {

namespace {

// Our handles carry a predefined root as its 32-bit value; Windows widens those with sign
// extension (0x80000002 is 0xFFFFFFFF80000002 in a 64-bit program). Open keys pass through.
::HKEY ToWindows(HKEY key)
{
    const auto value = static_cast<std::uintptr_t>(key);
    if ((value & ~std::uintptr_t{0xFF}) == 0x80000000u)
        return reinterpret_cast<::HKEY>(static_cast<std::intptr_t>(static_cast<std::int32_t>(value)));
    return reinterpret_cast<::HKEY>(value);
}

HKEY FromWindows(::HKEY key)
{
    return static_cast<HKEY>(reinterpret_cast<std::uintptr_t>(key));
}

} // namespace

LONG WindowsRegistry::RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM samDesired, PHKEY result)
{
    ::HKEY opened = nullptr;
    const ::LONG rc =
        ::RegOpenKeyExA(ToWindows(key), subKey, options, samDesired, result != nullptr ? &opened : nullptr);
    if (rc == 0 && result != nullptr)
        *result = FromWindows(opened);
    return static_cast<LONG>(rc);
}

LONG WindowsRegistry::RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                                       LPDWORD dataSize)
{
    // Windows' DWORD is unsigned long, ours a fixed 32-bit type: pass copies and copy back.
    ::DWORD winReserved = reserved != nullptr ? *reserved : 0;
    ::DWORD winType = type != nullptr ? *type : 0;
    ::DWORD winSize = dataSize != nullptr ? *dataSize : 0;
    const ::LONG rc =
        ::RegQueryValueExA(ToWindows(key), valueName, reserved != nullptr ? &winReserved : nullptr,
                           type != nullptr ? &winType : nullptr, data, dataSize != nullptr ? &winSize : nullptr);
    if (type != nullptr)
        *type = static_cast<DWORD>(winType);
    if (dataSize != nullptr)
        *dataSize = static_cast<DWORD>(winSize);
    return static_cast<LONG>(rc);
}

LONG WindowsRegistry::RegCloseKey(HKEY key)
{
    return static_cast<LONG>(::RegCloseKey(ToWindows(key)));
}

RegistryApi& PlatformRegistry()
{
    static WindowsRegistry registry;
    return registry;
}

} // namespace zunk::reg

#endif
