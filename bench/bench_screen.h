#pragma once

#include <string>

namespace zunk::bench {

// Benchmark names of the real-screen figures: the editor ("zunk") beside the Qt window laid out
// as its own ("like"), and, in the ...Bare benchmarks, beside a bare Qt view ("qt") and a bare
// Xlib window ("xlib").
inline constexpr const char* kScreenClick = "Screen/click_to_cell";
inline constexpr const char* kScreenShowSymbols = "Screen/show_symbols_to_last_cell";
inline constexpr const char* kScreenDrag = "Screen/cpu_per_painting_move";
inline constexpr const char* kScreenClickBare = "Screen/click_to_cell_bare";
inline constexpr const char* kScreenShowSymbolsBare = "Screen/show_symbols_to_last_cell_bare";
inline constexpr const char* kScreenDragBare = "Screen/cpu_per_painting_move_bare";
// A side of kScreenClick with one sample: the editor's resident bytes after Open ROM and Load.
inline constexpr const char* kResidentAfterLoad = "zunk/resident_after_load";
inline constexpr const char* kResidentAfterLoadLike = "like/resident_after_load";

// Paths of the programs the real-screen section runs.
struct ScreenPrograms {
    std::string editor;
    std::string qtFloor;
    std::string xlibFloor;
    std::string likeFloor;
};

// Registers the real-screen benchmarks on the X display given (a display of their own).
void RegisterScreenBenchmarks(const std::string& display, const ScreenPrograms& programs);
// Ends the programs the section started.
void EndScreenSession();

} // namespace zunk::bench
