#pragma once

#include <stdexcept>
#include <string>

#include "platform/RegistryApi.h"

namespace zunk {

// Thrown when a value was read but no text can be taken from it (it holds no bytes). The key
// has been closed by then.
class RegistryValueError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Rights asked for when a key is opened: reading only, which any user has below
// HKEY_LOCAL_MACHINE (asking for more fails for users without administrator rights).
inline constexpr reg::REGSAM kKeyValueAccess = reg::KEY_READ;
// Size of the buffer a value is read into; longer values are not read.
inline constexpr reg::DWORD kKeyValueBufferSize = 1024;

// Reads the value SubKeyRef of the key KeyName below KeyRoot as text into KeyVal: REG_SZ as
// its text without a terminating zero, REG_DWORD as "&h" and its hexadecimal digits, any
// other type leaving KeyVal as it was. True when the value was read; false with KeyVal empty
// when the key or the value cannot be read. Throws RegistryValueError for a value of no bytes.
bool GetKeyValue(reg::RegistryApi& registry, reg::HKEY KeyRoot, const std::string& KeyName,
                 const std::string& SubKeyRef, std::string& KeyVal);

} // namespace zunk
