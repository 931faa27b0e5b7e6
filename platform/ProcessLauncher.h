#pragma once

#include <string>

namespace zunk {

// Starting another program and the file test that goes with it. Paths and command lines are
// in the system's 8-bit encoding (the ANSI code page on Windows, UTF-8 elsewhere).
class ProcessLauncher {
public:
    virtual ~ProcessLauncher() = default;

    // Starts the program of commandLine with its window shown, without a shell and without
    // waiting for it; false when it cannot be started, an empty command included.
    virtual bool StartDetached(const std::string& commandLine) = 0;
    // True when path names an existing ordinary file: not a directory, not hidden and, on
    // Windows, not a system file.
    virtual bool IsOrdinaryFile(const std::string& path) = 0;
};

// The launcher of this system.
ProcessLauncher& PlatformLauncher();

} // namespace zunk
