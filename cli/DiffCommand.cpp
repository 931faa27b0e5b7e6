#include "cli/Commands.h"

#include "cli/CommandFailure.h"

namespace zunk::cli {

void AddDiffCommand(CLI::App& app, CommandContext& context)
{
    auto* command = app.add_subcommand("diff", "(not built yet)");
    (void)command;
    (void)context;
}

} // namespace zunk::cli
