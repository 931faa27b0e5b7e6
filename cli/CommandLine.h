#pragma once

#include "cli/CommandContext.h"

namespace zunk::cli {

// Runs zunk-cli on its arguments, as main and the tests do: parses them, runs the command, prints
// any failure as "zunk-cli: place: message", and returns the exit code.
int RunCommandLine(int argc, const char* const* argv, CommandContext& context);

} // namespace zunk::cli
