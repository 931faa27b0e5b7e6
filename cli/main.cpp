// zunk-cli: the levels of a ROM without the editor's window.
#include <iostream>

#include "cli/CommandLine.h"
#include "cli/ExitCode.h"
#include "files/Interruptions.h"
#include "files/StandardStreams.h"

int main(int argc, char** argv)
{
    // First of all: until then, a closed standard stream's number is free for the next file opened.
    if (!zunk::OpenClosedStandardStreams())
        return static_cast<int>(zunk::cli::ExitCode::Trouble);
    const zunk::StandardStreamsAsBytes bytes;
    // Standard output carries PNG and level bytes as they are; nothing needs C stdio beside it.
    std::ios::sync_with_stdio(false);
    zunk::cli::CommandContext context{std::cout, std::cerr};
    const int exitCode = zunk::cli::RunCommandLine(argc, argv, context);
    if (context.interruption != 0) {
        std::cout.flush();
        std::cerr.flush();
        zunk::EndByInterruption(context.interruption);
    }
    return exitCode;
}
