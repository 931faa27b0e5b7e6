#pragma once

#include <string>

namespace zunk::bench {

// Benchmark names of the real-screen figures; each has the sides "zunk", "qt" and "xlib".
inline constexpr const char* kScreenClick = "Screen/click_to_cell";
inline constexpr const char* kScreenShowSymbols = "Screen/show_symbols_to_last_cell";
inline constexpr const char* kScreenDrag = "Screen/cpu_per_painting_move";
// A side of kScreenClick with one sample: the editor's resident bytes after Open ROM and Load.
inline constexpr const char* kResidentAfterLoad = "zunk/resident_after_load";

// Paths of the programs the real-screen section runs.
struct ScreenPrograms {
    std::string editor;
    std::string qtFloor;
    std::string xlibFloor;
};

// Registers the real-screen benchmarks on the X display given (a display of their own).
void RegisterScreenBenchmarks(const std::string& display, const ScreenPrograms& programs);
// Ends the programs the section started.
void EndScreenSession();

} // namespace zunk::bench
