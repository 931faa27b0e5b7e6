/*
 * Turns pointer coordinates, which may be NaN, infinite or huge, into cell corners, grid indices,
 * pixel positions and text. NaN and range checks come before the conversions to integers, which
 * would otherwise be undefined.
 */
#include "editor/PointerMath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

#include "editor/LevelNumber.h"

namespace zunk {

namespace {

constexpr int kCell = 16;
constexpr int kColumns = 28;
constexpr int kRows = 24;

} // namespace

float SnapToCell(float v)
{
    if (std::isnan(v))
        return v;
    constexpr double kMin = std::numeric_limits<std::int32_t>::min();
    constexpr double kMax = std::numeric_limits<std::int32_t>::max();
    const double rounded = std::clamp(RoundHalfEven(static_cast<double>(v)), kMin, kMax);
    const auto n = static_cast<std::int64_t>(rounded);
    // Integer division drops the fraction toward zero: 37 gives 32, and -5 gives 0, the first
    // cell.
    return static_cast<float>(n / kCell * kCell);
}

std::optional<int> CellIndexOf(float cellX, float cellY)
{
    if (!std::isfinite(cellX) || !std::isfinite(cellY))
        return std::nullopt;
    const double column = static_cast<double>(cellX) / kCell;
    const double row = static_cast<double>(cellY) / kCell;
    if (column < 0 || column >= kColumns || row < 0 || row >= kRows)
        return std::nullopt;
    // The corner (32, 16) is column 2 of row 1, so its index is 1 * 28 + 2 = 30.
    return static_cast<int>(RoundHalfEven(row * kColumns + column));
}

int ToPixel(float v)
{
    if (std::isnan(v))
        return std::numeric_limits<int>::min() / 2;
    // A power of two is exact as a float, so the clamped value still fits an int.
    constexpr float kLimit = 1 << 30;
    return static_cast<int>(std::clamp(v, -kLimit, kLimit));
}

std::string SingleText(float v)
{
    if (std::isnan(v))
        return "NaN";
    if (std::isinf(v))
        return v < 0 ? "-inf" : "inf";
    if (v == 0.0f)
        return "0";  // no "-0"
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.7G", static_cast<double>(v));
    return buffer;
}

} // namespace zunk
