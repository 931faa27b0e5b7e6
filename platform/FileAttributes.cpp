/*
 * Asks Windows for a file's attributes and tests the system bit; elsewhere the answer is fixed.
 */
#include "platform/FileAttributes.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace zunk {

bool HasSystemAttribute(const std::string& path)
{
#if defined(_WIN32)
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set, so a failed lookup would pass the bit test alone.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_SYSTEM) != 0;
#else
    (void)path;
    return false;
#endif
}

} // namespace zunk
