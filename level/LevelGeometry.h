#pragma once

namespace zunk {

// The shape of a level's grid, apart from where levels lie in a file: what the editor's view and
// the pointer arithmetic need.
inline constexpr int kColumns = 28;
inline constexpr int kRows = 24;
inline constexpr int kCellCount = kColumns * kRows; // 672

} // namespace zunk
