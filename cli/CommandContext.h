#pragma once

#include <ostream>

#include "cli/ExitCode.h"

namespace zunk::cli {

// What every command writes to, and the exit code it leaves; main passes std::cout and std::cerr,
// tests their own streams.
struct CommandContext {
    std::ostream& out;
    std::ostream& err;
    ExitCode exitCode = ExitCode::Ok;
};

} // namespace zunk::cli
