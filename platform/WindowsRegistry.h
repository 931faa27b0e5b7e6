#pragma once

#include "platform/RegistryApi.h"

namespace zunk::reg {

// The Windows registry itself, through the system's ANSI functions. Built on Windows only.
class WindowsRegistry : public RegistryApi {
public:
    LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM samDesired, PHKEY result) override;
    LONG RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                          LPDWORD dataSize) override;
    LONG RegCloseKey(HKEY key) override;
};

} // namespace zunk::reg
