#pragma once

#include <string>

#include "platform/ProcessLauncher.h"

namespace zunk {

// Starts programs through QProcess, detached: the started program outlives nothing of ours
// and nobody waits for it.
class QtProcessLauncher : public ProcessLauncher {
public:
    bool StartDetached(const std::string& commandLine) override;
    bool IsOrdinaryFile(const std::string& path) override;
};

} // namespace zunk
