#include "input/PointerMath.h"

#include <algorithm>
#include <bit>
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

namespace {

#if defined(__SIZEOF_INT128__)
// The render time's text without to_chars: the redraw writes it 672 times, and the general
// formatter's tables cost more than the rest of a cell. Exact for what it takes (0 and
// 2^-60 <= v < 2^20, at most 10 decimals): v is m * 2^-shift with m < 2^53, so v * 10^places is
// the integer m * 10^places (below 2^87) shifted right, rounded half to even as to_chars rounds.
// Anything else is left to to_chars; returns nullptr then.
__extension__ using Wide = unsigned __int128;

char* WriteSmallFixed(char* out, double v, int places)
{
    if (!(v >= 0.0) || std::signbit(v) || v >= 0x1p20 || (v != 0.0 && v < 0x1p-60) || places > 10)
        return nullptr;
    std::uint64_t scale = 1;
    for (int i = 0; i < places; ++i)
        scale *= 10;
    std::uint64_t units = 0;
    if (v != 0.0) {
        const auto bits = std::bit_cast<std::uint64_t>(v);
        const std::uint64_t mantissa = (bits & ((std::uint64_t(1) << 52) - 1)) | (std::uint64_t(1) << 52);
        const int shift = 1075 - static_cast<int>(bits >> 52); // 33..112 in this range
        const Wide scaled = static_cast<Wide>(mantissa) * scale;
        units = static_cast<std::uint64_t>(scaled >> shift);
        const Wide rest = scaled - (static_cast<Wide>(units) << shift);
        const Wide half = static_cast<Wide>(1) << (shift - 1);
        if (rest > half || (rest == half && (units & 1) != 0))
            ++units;
    }
    out = std::to_chars(out, out + 8, units / scale).ptr;
    if (places == 0)
        return out;
    *out++ = '.';
    std::uint64_t digits = units % scale;
    for (int i = places - 1; i >= 0; --i, digits /= 10)
        out[i] = static_cast<char>('0' + digits % 10);
    return out + places;
}
#endif

} // namespace

char* WriteFixedText(char* out, double v, int decimals)
{
    const int places = std::clamp(decimals, 0, 60);
#if defined(__SIZEOF_INT128__)
    if (char* end = WriteSmallFixed(out, v, places))
        return end;
#endif
    const auto result = std::to_chars(out, out + kFixedTextRoom, v, std::chars_format::fixed, places);
    return result.ec == std::errc() ? result.ptr : out;
}

std::string FixedText(double v, int decimals)
{
    char buffer[kFixedTextRoom];
    return std::string(buffer, WriteFixedText(buffer, v, decimals));
}

} // namespace zunk
