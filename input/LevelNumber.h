#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace zunk {

// The value of a level text when it is a decimal number: optional sign, digits with an optional
// decimal point, an optional exponent, and spaces or tabs around it. Read the same in every
// locale; empty text, "nan", "inf", hexadecimal and thousands separators are not numbers.
std::optional<double> ParseLevelText(std::string_view text);

// Rounds to the nearest integer, halves to the even one (1.5 -> 2, 2.5 -> 2).
double RoundHalfEven(double value);

// The level a valid text names, 1..112, or nothing when the text is no number or out of range.
std::optional<std::int16_t> LevelFromText(std::string_view text);

} // namespace zunk
