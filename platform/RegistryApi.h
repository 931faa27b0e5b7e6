#pragma once

#include <cstdint>

// The names below are also macros of <windows.h>; a file that needs both includes this one first.
#if defined(HKEY_LOCAL_MACHINE) || defined(ERROR_SUCCESS) || defined(REG_SZ) || defined(DELETE)
#error "platform/RegistryApi.h must be included before <windows.h>"
#endif

// The few registry facilities the About dialog reads, declared here so that the code
// above them builds on every system and tests can put a fake in their place. Names, values
// and argument shapes are those of the Windows registry functions; the Windows backend
// maps them one to one.
namespace zunk::reg {

using LONG = std::int32_t;
using DWORD = std::uint32_t;
using BYTE = std::uint8_t;
using REGSAM = DWORD;
using LPCSTR = const char*;
using LPDWORD = DWORD*;
using LPBYTE = BYTE*;

// An open key or a predefined root key. Roots are 32-bit values; an open key is whatever
// the backend hands out.
enum class HKEY : std::uintptr_t {};
using PHKEY = HKEY*;

inline constexpr HKEY HKEY_LOCAL_MACHINE = static_cast<HKEY>(0x80000002u);

// Result codes.
inline constexpr LONG ERROR_SUCCESS = 0;
inline constexpr LONG ERROR_FILE_NOT_FOUND = 2;
inline constexpr LONG ERROR_ACCESS_DENIED = 5;
inline constexpr LONG ERROR_INVALID_HANDLE = 6;
inline constexpr LONG ERROR_INVALID_PARAMETER = 87;
inline constexpr LONG ERROR_MORE_DATA = 234;

// Value types.
inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_EXPAND_SZ = 2;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;
inline constexpr DWORD REG_MULTI_SZ = 7;

// Access rights asked for when a key is opened.
inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_SET_VALUE = 0x0002;
inline constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr REGSAM KEY_NOTIFY = 0x0010;
inline constexpr REGSAM KEY_CREATE_LINK = 0x0020;
inline constexpr REGSAM DELETE = 0x00010000;
inline constexpr REGSAM READ_CONTROL = 0x00020000;
inline constexpr REGSAM WRITE_DAC = 0x00040000;
inline constexpr REGSAM WRITE_OWNER = 0x00080000;
inline constexpr REGSAM KEY_READ = READ_CONTROL | KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS | KEY_NOTIFY;
static_assert(KEY_READ == 0x20019);

// Rights that change the registry; a read-only registry refuses any open that asks for one.
inline constexpr REGSAM kWriteRights =
    KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK | DELETE | WRITE_DAC | WRITE_OWNER;

// The three registry functions, with the arguments of their Windows namesakes.
class RegistryApi {
public:
    virtual ~RegistryApi() = default;

    // Opens subKey below key with the rights asked for; the open key goes to *result.
    virtual LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM samDesired, PHKEY result) = 0;
    // Reads a value of an open key: its type, up to *dataSize bytes of data, and its length in *dataSize.
    virtual LONG RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                                  LPDWORD dataSize) = 0;
    // Closes a key opened by RegOpenKeyExA.
    virtual LONG RegCloseKey(HKEY key) = 0;
};

// The registry of this build: the real one on Windows, a read-only stand-in elsewhere.
RegistryApi& PlatformRegistry();

} // namespace zunk::reg
