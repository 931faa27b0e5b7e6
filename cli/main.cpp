// zunk-cli: the levels of a ROM without the editor's window.
#include <csignal>
#include <iostream>

#include "cli/CommandLine.h"

int main(int argc, char** argv)
{
    // Standard output carries PNG and level bytes as they are; nothing needs C stdio beside it.
    std::ios::sync_with_stdio(false);
#if defined(SIGXFSZ)
    // A write past the file-size limit (ulimit -f) then fails with "File too large", which the
    // command reports and cleans up after, instead of the signal ending the process mid-write.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    zunk::cli::CommandContext context{std::cout, std::cerr};
    return zunk::cli::RunCommandLine(argc, argv, context);
}
