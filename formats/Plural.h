#pragma once

#include <cstdint>
#include <string_view>

#include <QString>

namespace zunk {

// The words after a count: `one` for 1, `many` for any other ("1 byte", "0 bytes", "2 cells differ").
constexpr std::string_view PluralWords(std::uint64_t count, std::string_view one, std::string_view many)
{
    return count == 1 ? one : many;
}

// The count and its words: "1 byte", "2 bytes".
inline QString Plural(std::uint64_t count, std::string_view one, std::string_view many)
{
    const std::string_view words = PluralWords(count, one, many);
    return QString::number(count) + QLatin1Char(' ') + QLatin1String(words.data(), qsizetype(words.size()));
}

} // namespace zunk
