#include "cli/Commands.h"

#include "cli/CommandFailure.h"

namespace zunk::cli {

void AddExportCommand(CLI::App& app, CommandContext& context)
{
    auto* command = app.add_subcommand("export", "Write levels of the ROM to files: text, raw bytes or pictures");
    (void)command;
    (void)context;
}

} // namespace zunk::cli
