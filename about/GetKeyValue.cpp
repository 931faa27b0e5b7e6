/*
 * Reads one registry value into the caller's string: it opens the key, queries the value into a
 * fixed buffer and turns the bytes into text by their type. A failed open or query clears the
 * string and returns false, while an empty or oversized result throws and leaves the string as it
 * was. OpenKey holds the handle from the successful open onwards, so a failed open closes nothing.
 */
#include "about/GetKeyValue.h"

#include <array>

namespace zunk {

namespace {

// Closes the open key on every way out, the exception included.
class OpenKey {
public:
    OpenKey(reg::RegistryApi& registry, reg::HKEY key) : m_registry(registry), m_key(key) {}
    ~OpenKey() { m_registry.RegCloseKey(m_key); }
    OpenKey(const OpenKey&) = delete;
    OpenKey& operator=(const OpenKey&) = delete;

    reg::HKEY get() const { return m_key; }

private:
    reg::RegistryApi& m_registry;
    reg::HKEY m_key;
};

// The bytes from the last to the first, each as two upper-case hexadecimal digits.
std::string HexMostSignificantFirst(const std::string& bytes)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    for (auto it = bytes.rbegin(); it != bytes.rend(); ++it) {
        // Plain char may be signed; a byte such as 0xFF would otherwise shift to a negative index.
        const auto byte = static_cast<unsigned char>(*it);
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 0x0F];
    }
    return hex;
}

} // namespace

bool GetKeyValue(reg::RegistryApi& registry, reg::HKEY KeyRoot, const std::string& KeyName,
                 const std::string& SubKeyRef, std::string& KeyVal)
{
    reg::HKEY hKey{};
    if (registry.RegOpenKeyExA(KeyRoot, KeyName.c_str(), 0, kKeyValueAccess, &hKey) != reg::ERROR_SUCCESS) {
        KeyVal.clear();
        return false;
    }
    const OpenKey key(registry, hKey);

    std::array<reg::BYTE, kKeyValueBufferSize> buffer{};
    reg::DWORD size = kKeyValueBufferSize;
    reg::DWORD type = reg::REG_NONE;
    if (registry.RegQueryValueExA(key.get(), SubKeyRef.c_str(), nullptr, &type, buffer.data(), &size)
        != reg::ERROR_SUCCESS) {
        KeyVal.clear();
        return false;
    }

    if (size == 0)
        throw RegistryValueError("registry value has no data");
    // The copy below takes size bytes, so a larger size would read past the end of the buffer.
    if (size > kKeyValueBufferSize)
        throw RegistryValueError("registry value larger than its buffer");
    std::string text(reinterpret_cast<const char*>(buffer.data()), size);
    // At most one terminator goes: the four bytes of "abc" and its zero become "abc", and text
    // stored without one stays whole.
    if (text.back() == '\0')
        text.pop_back();

    // A DWORD is stored lowest byte first: 0x12345678 arrives as 78 56 34 12 and becomes
    // "&h12345678".
    if (type == reg::REG_SZ)
        KeyVal = text;
    else if (type == reg::REG_DWORD)
        KeyVal = "&h" + HexMostSignificantFirst(text);
    return true;
}

} // namespace zunk
