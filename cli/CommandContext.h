#pragma once

#include <ostream>

#include <QString>

#include "cli/ExitCode.h"

namespace zunk::cli {

// What every command writes to, and the exit code it leaves; main passes std::cout and std::cerr,
// tests their own streams.
struct CommandContext {
    CommandContext(std::ostream& output, std::ostream& errors) : out(output), err(errors) {}

    std::ostream& out;
    std::ostream& err;
    ExitCode exitCode = ExitCode::Ok;
    // What the command wrote into files, as a failure of standard output afterwards must tell:
    // "out.nes was written". Empty while nothing was.
    QString written;
    // The signal that interrupted the writing, put back as it was (0: none): main then ends the
    // process by it.
    int interruption = 0;
};

} // namespace zunk::cli
