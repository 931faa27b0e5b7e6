#include "cli/Commands.h"

#include "cli/CommandFailure.h"

namespace zunk::cli {

void AddRenderCommand(CLI::App& app, CommandContext& context)
{
    auto* command = app.add_subcommand("render", "(not built yet)");
    (void)command;
    (void)context;
}

} // namespace zunk::cli
