#pragma once

#include <string>

namespace zunk::bench {

// The in-process figures run on one processor, so that moving between caches adds no noise to
// either side of a ratio. Which one is chosen when the run starts: the processor this process
// may use that was idle the longest over a short look at the kernel's counters, since a fixed
// choice (say the last one) may be the one a neighbour keeps busy.
struct PinnedProcessor {
    int cpu = -1;         // -1: not pinned
    double idleShare = 0; // its idle share of the look, 0..1
    std::string error;    // why not pinned
};

// Watches the processors for `lookSeconds`, then pins this process to the idlest.
PinnedProcessor PinToIdleProcessor(double lookSeconds);

} // namespace zunk::bench
