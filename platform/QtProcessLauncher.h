#pragma once

#include <string>

#include "platform/ProcessLauncher.h"

namespace zunk {

// Starts programs detached: the started program outlives nothing of ours and nobody waits for
// it. On Windows through QProcess; elsewhere through StartCleanDetached, so that the program
// starts with no signal blocked or ignored.
class QtProcessLauncher : public ProcessLauncher {
public:
    bool StartDetached(const std::string& commandLine) override;
    bool IsOrdinaryFile(const std::string& path) override;
};

} // namespace zunk
