// zunk-cli: the levels of a ROM without the editor's window.
#include <iostream>

#include "cli/CommandLine.h"

int main(int argc, char** argv)
{
    // Standard output carries PNG and level bytes as they are; nothing needs C stdio beside it.
    std::ios::sync_with_stdio(false);
    zunk::cli::CommandContext context{std::cout, std::cerr};
    return zunk::cli::RunCommandLine(argc, argv, context);
}
