#pragma once

#include <CLI/CLI.hpp>

#include "cli/CommandContext.h"

namespace zunk::cli {

// Each adds its subcommand, with its options and its --help, to the program. A command reports
// trouble by throwing CommandFailure and sets context.exitCode for anything else than success.
void AddInfoCommand(CLI::App& app, CommandContext& context);
void AddExportCommand(CLI::App& app, CommandContext& context);
void AddImportCommand(CLI::App& app, CommandContext& context);
void AddRenderCommand(CLI::App& app, CommandContext& context);
void AddDiffCommand(CLI::App& app, CommandContext& context);
void AddPatchCommand(CLI::App& app, CommandContext& context);

// Builds the whole command line, as main and the tests use it.
void AddAllCommands(CLI::App& app, CommandContext& context);

} // namespace zunk::cli
