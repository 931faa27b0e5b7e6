#include "input/PointerMath.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>
#include <system_error>

#include "input/CellGeometry.h"
#include "input/LevelNumber.h"

namespace zunk {

float SnapToCell(float v)
{
    if (std::isnan(v))
        return v;
    constexpr double kMin = std::numeric_limits<std::int32_t>::min();
    constexpr double kMax = std::numeric_limits<std::int32_t>::max();
    const double rounded = std::clamp(RoundHalfEven(static_cast<double>(v)), kMin, kMax);
    const auto n = static_cast<std::int64_t>(rounded);
    return static_cast<float>(n / kCellSize * kCellSize);
}

std::optional<int> CellIndexOf(float cellX, float cellY)
{
    if (!std::isfinite(cellX) || !std::isfinite(cellY))
        return std::nullopt;
    // Whole columns and rows: for a snapped origin this is the plain row * 28 + column, and a
    // point inside a cell can never round over into the neighbouring cell or past cell 671.
    const double column = std::floor(static_cast<double>(cellX) / kCellSize);
    const double row = std::floor(static_cast<double>(cellY) / kCellSize);
    if (column < 0 || column >= kColumns || row < 0 || row >= kRows)
        return std::nullopt;
    return static_cast<int>(row * kColumns + column);
}

int ToPixel(float v)
{
    if (std::isnan(v))
        return std::numeric_limits<int>::min() / 2;
    constexpr float kLimit = 1 << 30;
    return static_cast<int>(std::clamp(v, -kLimit, kLimit));
}

char* WriteSingleText(char* out, float v)
{
    const auto put = [out](std::string_view text) { return std::copy(text.begin(), text.end(), out); };
    if (std::isnan(v))
        return put("NaN");
    if (std::isinf(v))
        return put(v < 0 ? "-inf" : "inf");
    if (v == 0.0f)
        return put("0"); // no "-0"
    // to_chars, unlike printf, ignores the locale the application took from the user.
    char* end = std::to_chars(out, out + 16, v, std::chars_format::general, 7).ptr;
    std::replace(out, end, 'e', 'E');
    return end;
}

std::string SingleText(float v)
{
    char buffer[16];
    return std::string(buffer, WriteSingleText(buffer, v));
}

char* WriteFixedText(char* out, double v, int decimals)
{
    const int places = std::clamp(decimals, 0, 60);
    const auto result = std::to_chars(out, out + kFixedTextRoom, v, std::chars_format::fixed, places);
    return result.ec == std::errc() ? result.ptr : out;
}

std::string FixedText(double v, int decimals)
{
    char buffer[kFixedTextRoom];
    return std::string(buffer, WriteFixedText(buffer, v, decimals));
}

} // namespace zunk
