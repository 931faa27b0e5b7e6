#include "cli/Commands.h"

namespace zunk::cli {

void AddAllCommands(CLI::App& app, CommandContext& context)
{
    // One line per command; the order is the order --help lists them in.
    AddInfoCommand(app, context);
    AddExportCommand(app, context);
    AddImportCommand(app, context);
    AddRenderCommand(app, context);
    AddDiffCommand(app, context);
    AddPatchCommand(app, context);
}

} // namespace zunk::cli
