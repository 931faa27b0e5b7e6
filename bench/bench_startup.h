#pragma once

#include <string>
#include <vector>

#include "bench/Rounds.h"

namespace zunk::bench {

// A program to launch: its command line, extra environment and a part of its window title.
struct LaunchTarget {
    std::string name;              // its side in the start-up benchmark
    std::vector<std::string> argv; // argv[0] is looked up on PATH
    std::vector<std::string> env;  // "NAME=value" added to the environment
    std::string titlePart;         // matched when the window does not name its process
};

// Benchmark names of the start-up figures: the editor beside the Qt floors, and beside the peer
// program, which takes ten times as long to start and so gets rounds of its own. Each target's
// side holds its seconds to first paint; ResidentSide(name) its resident bytes at that moment.
inline constexpr const char* kStartUp = "StartUp/first_paint";
inline constexpr const char* kStartUpPeer = "StartUp/first_paint_peer";
inline std::string ResidentSide(const std::string& name)
{
    return name + "/resident";
}

// Registers a start-up benchmark on the X display given: each round launches every target once,
// in an order that rotates from round to round, and times it from the spawn to the first drawing
// in its window; as many rounds as the budget gives (see Rounds).
void RegisterStartUpBenchmark(const std::string& name, const std::string& display,
                              const std::vector<LaunchTarget>& targets, const Budget& budget);

} // namespace zunk::bench
