#pragma once

#include <optional>
#include <string>

namespace zunk {

// Snaps a pointer coordinate to a cell origin: the nearest integer (halves to even), divided by
// 16 truncating toward zero, times 16. Values beyond the 32-bit range saturate; NaN stays NaN.
float SnapToCell(float v);

// The cell index row * 28 + column of the cell holding a point (a snapped origin is its own
// cell's), or nothing when that cell is not in the grid (row outside 0..23 or column outside 0..27).
std::optional<int> CellIndexOf(float cellX, float cellY);

// A pixel coordinate as an integer for the cell copy; out-of-range values land far outside the buffer.
int ToPixel(float v);

// A single-precision value in its shortest form with at most 7 significant digits: "32", "-5", "0.5".
// The decimal point is a point whatever the process locale.
std::string SingleText(float v);
// SingleText written at out, which has room for 16 characters; returns the end.
char* WriteSingleText(char* out, float v);

// A value with exactly `decimals` (0..60) digits after the point and at least one before it
// ("0.0156250000"), a point whatever the process locale: the render time's text.
std::string FixedText(double v, int decimals);
// Room FixedText needs for any double: 309 digits, a sign, the point and 60 decimals.
inline constexpr int kFixedTextRoom = 400;
// FixedText written at out, which has room for kFixedTextRoom characters; returns the end.
char* WriteFixedText(char* out, double v, int decimals);

} // namespace zunk
