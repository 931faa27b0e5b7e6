/*
 * Answers registry calls from two maps: one holds the keys with their values, the other ties each
 * open handle to a root and path. SetValue and AddKey fill the first; RegOpenKeyExA adds to the
 * second, RegQueryValueExA goes through both, and RegCloseKey removes the handle. Names are
 * lowered both when stored and when looked up, which makes them case-insensitive.
 */
#include "platform/MemoryRegistry.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace zunk::reg {

bool MemoryRegistry::IsRoot(HKEY key)
{
    // Predefined roots are 0x80000000..0x800000FF, as on Windows.
    const auto value = static_cast<std::uintptr_t>(key);
    // Clearing the low byte maps the whole range to one value: 0x80000002 becomes 0x80000000.
    return (value & ~std::uintptr_t{0xFF}) == 0x80000000u;
}

// Folds A to Z only, independent of the locale; other bytes stay as they are.
std::string MemoryRegistry::Lower(const std::string& text)
{
    std::string lower = text;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
    return lower;
}

MemoryRegistry::Key& MemoryRegistry::MakeKey(HKEY root, const std::string& keyPath)
{
    const std::string path = Lower(keyPath);
    const auto rootValue = static_cast<std::uintptr_t>(root);
    // A registry is a tree: every key above the new one exists too.
    for (std::size_t at = path.find('\\'); at != std::string::npos; at = path.find('\\', at + 1))
        m_keys[{rootValue, path.substr(0, at)}];
    // Indexing creates a key only if it is absent, so an existing one keeps its values. For a\b\c,
    // the loop has already made a and a\b.
    return m_keys[{rootValue, path}];
}

void MemoryRegistry::SetValue(HKEY root, const std::string& keyPath, const std::string& valueName, DWORD type,
                              std::vector<BYTE> data)
{
    MakeKey(root, keyPath).values[Lower(valueName)] = Value{type, std::move(data)};
}

void MemoryRegistry::AddKey(HKEY root, const std::string& keyPath)
{
    MakeKey(root, keyPath);
}

LONG MemoryRegistry::RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD /*options*/, REGSAM samDesired, PHKEY result)
{
    if (result == nullptr)
        return ERROR_INVALID_PARAMETER;
    KeyId base;
    if (IsRoot(key)) {
        base = {static_cast<std::uintptr_t>(key), std::string()};
    } else {
        const auto open = m_open.find(static_cast<std::uintptr_t>(key));
        if (open == m_open.end())
            return ERROR_INVALID_HANDLE;
        base = open->second;
    }
    // Checked before the key is looked up, so asking to write to a missing key is denied rather
    // than not found.
    if ((samDesired & kWriteRights) != 0)
        return ERROR_ACCESS_DENIED;

    KeyId wanted = base;
    const std::string sub = Lower(subKey != nullptr ? subKey : "");
    if (!sub.empty())
        wanted.second = wanted.second.empty() ? sub : wanted.second + '\\' + sub;
    // An empty path is the root itself, which opens even if nothing was stored under it.
    if (!wanted.second.empty() && m_keys.find(wanted) == m_keys.end())
        return ERROR_FILE_NOT_FOUND;

    // Numbers are not reused, so two opens of one key get separate handles, and a closed handle
    // does not come to mean another key.
    const std::uintptr_t handle = m_nextHandle++;
    m_open.emplace(handle, std::move(wanted));
    *result = static_cast<HKEY>(handle);
    return ERROR_SUCCESS;
}

LONG MemoryRegistry::RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                                      LPDWORD dataSize)
{
    if (reserved != nullptr || (data != nullptr && dataSize == nullptr))
        return ERROR_INVALID_PARAMETER;
    const auto open = m_open.find(static_cast<std::uintptr_t>(key));
    if (open == m_open.end())
        return ERROR_INVALID_HANDLE;
    // A root may be open without an entry here, as RegOpenKeyExA does not require one.
    const auto found = m_keys.find(open->second);
    if (found == m_keys.end())
        return ERROR_FILE_NOT_FOUND;
    const auto value = found->second.values.find(Lower(valueName != nullptr ? valueName : ""));
    if (value == found->second.values.end())
        return ERROR_FILE_NOT_FOUND;

    const Value& v = value->second;
    const auto size = static_cast<DWORD>(v.data.size());
    if (type != nullptr)
        *type = v.type;
    // With 10 bytes stored and room for 4, nothing is copied, the size becomes 10 and the caller
    // can retry. The type has been given by then. Null data skips this and just reports the size.
    if (data != nullptr && *dataSize < size) {
        *dataSize = size;
        return ERROR_MORE_DATA;
    }
    if (data != nullptr && size > 0)
        std::memcpy(data, v.data.data(), size);
    if (dataSize != nullptr)
        *dataSize = size;
    return ERROR_SUCCESS;
}

LONG MemoryRegistry::RegCloseKey(HKEY key)
{
    if (m_open.erase(static_cast<std::uintptr_t>(key)) == 1)
        return ERROR_SUCCESS;
    // Closing a root succeeds and changes nothing; closing another handle twice fails the second
    // time.
    return IsRoot(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

} // namespace zunk::reg
