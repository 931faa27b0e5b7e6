#include "files/StandardStreams.h"

#include <cstdio>
#include <initializer_list>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace zunk {

// Files are opened as handles here, never as C runtime descriptors, so none can take a stream's
// place; a stream without a handle (a parent that gave none) is still put on NUL, so that what is
// written to it goes nowhere, as on Linux, instead of failing.
bool OpenClosedStandardStreams()
{
    struct Stream {
        DWORD which;
        FILE* file;
        const char* mode;
    };
    for (const Stream& stream : {Stream{STD_INPUT_HANDLE, stdin, "rb"}, Stream{STD_OUTPUT_HANDLE, stdout, "wb"},
                                 Stream{STD_ERROR_HANDLE, stderr, "wb"}}) {
        const HANDLE handle = ::GetStdHandle(stream.which);
        // As the C runtime tells a usable handle: one whose type cannot be had is none.
        ::SetLastError(NO_ERROR);
        const bool missing = handle == nullptr || handle == INVALID_HANDLE_VALUE
                             || (::GetFileType(handle) == FILE_TYPE_UNKNOWN && ::GetLastError() != NO_ERROR);
        if (missing)
            (void)std::freopen("NUL", stream.mode, stream.file);
    }
    return true;
}

// The arguments are UTF-8 already: the manifest makes it the process's code page.
StandardStreamsAsBytes::StandardStreamsAsBytes() : m_outputCodePage(::GetConsoleOutputCP())
{
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    if (m_outputCodePage != 0)
        ::SetConsoleOutputCP(CP_UTF8);
}

StandardStreamsAsBytes::~StandardStreamsAsBytes()
{
    if (m_outputCodePage != 0)
        ::SetConsoleOutputCP(m_outputCodePage);
}

} // namespace zunk
