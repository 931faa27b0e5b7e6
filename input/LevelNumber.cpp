#include "input/LevelNumber.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "level/LevelLayout.h"

namespace zunk {

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// For a valid number that overflows or underflows a double: whether it is too large (not too small).
bool IsTooLarge(std::string_view s)
{
    const std::size_t e = s.find_first_of("eE");
    const std::string_view mantissa = s.substr(0, e);
    long long exponent = 0;
    if (e != std::string_view::npos) {
        std::string_view digits = s.substr(e + 1);
        const bool negative = !digits.empty() && digits.front() == '-';
        if (!digits.empty() && (digits.front() == '+' || negative))
            digits.remove_prefix(1);
        for (char c : digits)
            exponent = std::min(exponent * 10 + (c - '0'), 1'000'000'000LL);
        if (negative)
            exponent = -exponent;
    }
    // Decimal position of the first significant digit: digits before the point count up, zeros after it down.
    long long position = 0;
    bool seenPoint = false, significant = false;
    for (char c : mantissa) {
        if (c == '.') {
            seenPoint = true;
            continue;
        }
        if (!significant && c == '0') {
            if (seenPoint)
                --position;
            continue;
        }
        significant = true;
        if (!seenPoint)
            ++position;
    }
    return significant && position + exponent > 0;
}

// True when s is exactly [sign] (digits [. digits] | . digits) [(e|E) [sign] digits].
bool IsDecimalNumber(std::string_view s)
{
    std::size_t i = 0;
    const auto digits = [&] {
        const std::size_t start = i;
        while (i < s.size() && IsDigit(s[i]))
            ++i;
        return i - start;
    };
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    std::size_t mantissa = digits();
    if (i < s.size() && s[i] == '.') {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0)
        return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        if (digits() == 0)
            return false;
    }
    return i == s.size();
}

} // namespace

std::optional<double> ParseLevelText(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    if (!IsDecimalNumber(text))
        return std::nullopt;

    // from_chars reads in the C locale whatever the user's locale; it takes no leading '+'.
    const bool negative = text.front() == '-';
    if (text.front() == '+' || negative)
        text.remove_prefix(1);
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc::result_out_of_range) {
        // Too large is still a number, only out of range; too small is as good as zero.
        value = IsTooLarge(text) ? HUGE_VAL : 0.0;
    } else if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

double RoundHalfEven(double value)
{
    const double floor = std::floor(value);
    const double fraction = value - floor;
    if (fraction > 0.5)
        return floor + 1.0;
    if (fraction < 0.5)
        return floor;
    return std::fmod(floor, 2.0) == 0.0 ? floor : floor + 1.0;
}

std::optional<std::int16_t> LevelFromText(std::string_view text)
{
    const auto value = ParseLevelText(text);
    if (!value || *value < 1.0 || *value > static_cast<double>(kLevelCount))
        return std::nullopt;
    return static_cast<std::int16_t>(RoundHalfEven(*value));
}

} // namespace zunk
