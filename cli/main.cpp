// zunk-cli: the levels of a ROM without the editor's window.
#include <csignal>
#include <iostream>

#include "cli/CommandLine.h"
#include "cli/ExitCode.h"
#include "cli/Interruptions.h"
#include "cli/StandardStreams.h"

#if defined(_WIN32)
#include <cstdio>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace {

// Output is bytes, as on Linux: no CR is added before LF (PNG and level bytes reach a pipe or file
// intact), and a console shows the UTF-8 text as UTF-8. The console's own code page comes back at exit.
class WindowsConsole {
public:
    WindowsConsole() : m_outputCodePage(::GetConsoleOutputCP())
    {
        _setmode(_fileno(stdin), _O_BINARY);
        _setmode(_fileno(stdout), _O_BINARY);
        _setmode(_fileno(stderr), _O_BINARY);
        if (m_outputCodePage != 0)
            ::SetConsoleOutputCP(CP_UTF8);
    }
    ~WindowsConsole()
    {
        if (m_outputCodePage != 0)
            ::SetConsoleOutputCP(m_outputCodePage);
    }
    WindowsConsole(const WindowsConsole&) = delete;
    WindowsConsole& operator=(const WindowsConsole&) = delete;

private:
    UINT m_outputCodePage;
};

} // namespace
#endif

int main(int argc, char** argv)
{
    // First of all: until then, a closed standard stream's number is free for the next file opened.
    if (!zunk::cli::OpenClosedStandardStreams())
        return static_cast<int>(zunk::cli::ExitCode::Trouble);
#if defined(_WIN32)
    // The arguments are UTF-8 already: the manifest makes it the process's code page.
    const WindowsConsole console;
#endif
    // Standard output carries PNG and level bytes as they are; nothing needs C stdio beside it.
    std::ios::sync_with_stdio(false);
#if defined(SIGXFSZ)
    // A write past the file-size limit (ulimit -f) then fails with "File too large", which the
    // command reports and cleans up after, instead of the signal ending the process mid-write.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    zunk::cli::CommandContext context{std::cout, std::cerr};
    const int exitCode = zunk::cli::RunCommandLine(argc, argv, context);
    if (context.interruption != 0) {
        std::cout.flush();
        std::cerr.flush();
        zunk::cli::EndByInterruption(context.interruption);
    }
    return exitCode;
}
