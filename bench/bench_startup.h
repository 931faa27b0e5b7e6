#pragma once

#include <string>
#include <vector>

namespace zunk::bench {

// A program to launch: its command line and a part of its window title.
struct LaunchTarget {
    std::string name;               // benchmark name
    std::vector<std::string> argv;  // argv[0] is looked up on PATH
    std::string titlePart;          // matched when the window does not name its process
};

// Name of the counter that holds a launch's peak resident memory, in bytes.
inline constexpr const char* kPeakRssCounter = "peak_rss_bytes";

// Registers one start-up benchmark per target on the X display given: launch to the first shown
// window, whole process, `runs` launches.
void RegisterStartUpBenchmarks(const std::string& display, const std::vector<LaunchTarget>& targets, int runs);

} // namespace zunk::bench
