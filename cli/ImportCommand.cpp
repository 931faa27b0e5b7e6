#include "cli/Commands.h"

#include "cli/CommandFailure.h"

namespace zunk::cli {

void AddImportCommand(CLI::App& app, CommandContext& context)
{
    auto* command = app.add_subcommand("import", "(not built yet)");
    (void)command;
    (void)context;
}

} // namespace zunk::cli
