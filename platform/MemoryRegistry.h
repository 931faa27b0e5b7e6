#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/RegistryApi.h"

namespace zunk::reg {

// A registry held in memory and read-only to its callers: keys and values are put in
// through SetValue, and any open that asks for a right to change them is refused. It
// behaves as the Windows registry does for the calls it offers (case-insensitive names,
// ERROR_MORE_DATA with the needed size, handles that must be closed).
class MemoryRegistry : public RegistryApi {
public:
    // Stores a value, creating its key and the keys above it; data is kept byte for byte.
    void SetValue(HKEY root, const std::string& keyPath, const std::string& valueName, DWORD type,
                  std::vector<BYTE> data);
    // Creates a key without values, and the keys above it.
    void AddKey(HKEY root, const std::string& keyPath);

    LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM samDesired, PHKEY result) override;
    LONG RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                          LPDWORD dataSize) override;
    LONG RegCloseKey(HKEY key) override;

    // Number of keys opened and not closed yet.
    std::size_t OpenKeyCount() const { return m_open.size(); }

private:
    struct Value {
        DWORD type = REG_NONE;
        std::vector<BYTE> data;
    };
    struct Key {
        std::map<std::string, Value> values; // by lower-case name
    };
    using KeyId = std::pair<std::uintptr_t, std::string>; // root and lower-case path

    static bool IsRoot(HKEY key);
    static std::string Lower(const std::string& text);
    Key& MakeKey(HKEY root, const std::string& keyPath);

    std::map<KeyId, Key> m_keys;
    std::map<std::uintptr_t, KeyId> m_open; // handle -> key
    std::uintptr_t m_nextHandle = 1;
};

} // namespace zunk::reg
