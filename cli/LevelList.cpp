/*
 * Turns the text of a level list into sorted level numbers without repeats. ParseLevelList cuts
 * the text at commas and hands each part to ParsePart, which appends one number, a range or all
 * levels, with ParseNumber checking the numbers typed. Any fault leaves through Refuse as an
 * exception, so the caller never gets half a list.
 */
#include "cli/LevelList.h"

#include <algorithm>
#include <charconv>

#include "cli/CommandFailure.h"
#include "level/LevelLayout.h"

namespace zunk::cli {

namespace {

std::string Quoted(std::string_view part)
{
    // Appended, not "'" + text: g++ 12 at -O3 sees an overlapping copy in the insert that makes.
    std::string quoted(1, '\'');
    quoted.append(part).push_back('\'');
    return quoted;
}

// A fault of the list, placed as "levels: ..." is.
[[noreturn]] void Refuse(const std::string& message)
{
    throw CommandFailure(QStringLiteral("levels"), QString::fromStdString(message));
}

// A level number made only of digits, 1..112.
int ParseNumber(std::string_view part, std::string_view digits)
{
    // Empty digits fail here too, which is how "5-" and "-5" are refused: one side of the dash is
    // empty.
    const bool allDigits =
        !digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!allDigits)
        Refuse(Quoted(part) + " is not a level number, a range such as 1-16, or all");
    // A number too large for the type sets ec, so it gets the same refusal as 0 or 113.
    unsigned long value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc() || end != digits.data() + digits.size() || !IsLevelNumber(value))
        Refuse(Quoted(part) + ": " + LevelNumbering());
    return static_cast<int>(value);
}

void ParsePart(std::string_view part, std::vector<int>& levels)
{
    if (part == "all") {
        for (int n = 1; n <= kLevelCount; ++n)
            levels.push_back(n);
        return;
    }
    // Only the first dash splits: "1-2-3" leaves "2-3" as the second number, which ParseNumber
    // refuses.
    const std::size_t dash = part.find('-');
    if (dash == std::string_view::npos) {
        levels.push_back(ParseNumber(part, part));
        return;
    }
    const int first = ParseNumber(part, part.substr(0, dash));
    const int last = ParseNumber(part, part.substr(dash + 1));
    if (last < first)
        Refuse(Quoted(part) + ": a range goes from the lower number to the higher");
    for (int n = first; n <= last; ++n)
        levels.push_back(n);
}

} // namespace

std::vector<int> ParseLevelList(std::string_view text)
{
    if (text.empty())
        Refuse("no level given");
    std::vector<int> levels;
    std::size_t start = 0;
    int index = 1;
    while (true) {
        const std::size_t comma = text.find(',', start);
        const std::string_view part = text.substr(start, comma == std::string_view::npos ? text.npos : comma - start);
        // Also catches a trailing comma: "3," has an empty part 2.
        if (part.empty())
            Refuse("part " + std::to_string(index) + " of " + Quoted(text) + " is empty");
        ParsePart(part, levels);
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
        ++index;
    }
    // unique drops only neighbouring repeats, so the sort must come first: "5,3-6" gathers
    // 5,3,4,5,6 and becomes 3,4,5,6.
    std::sort(levels.begin(), levels.end());
    levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
    return levels;
}

} // namespace zunk::cli
