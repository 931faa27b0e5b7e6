#pragma once

#include <string>
#include <vector>

namespace zunk::bench {

// A program to launch: its command line, extra environment and a part of its window title.
struct LaunchTarget {
    std::string name;              // its side in the start-up benchmark
    std::vector<std::string> argv; // argv[0] is looked up on PATH
    std::vector<std::string> env;  // "NAME=value" added to the environment
    std::string titlePart;         // matched when the window does not name its process
};

// Benchmark name of the start-up figures. Each target's side holds its seconds to first paint;
// ResidentSide(name) its resident bytes at that moment.
inline constexpr const char* kStartUp = "StartUp/first_paint";
inline std::string ResidentSide(const std::string& name)
{
    return name + "/resident";
}

// Registers the start-up benchmark on the X display given: each round launches every target
// once, in an order that rotates from round to round, and times it from the spawn to the first
// drawing in its window; `runs` rounds.
void RegisterStartUpBenchmarks(const std::string& display, const std::vector<LaunchTarget>& targets, int runs);

} // namespace zunk::bench
