#include "cli/LevelList.h"

#include <algorithm>
#include <charconv>

#include "level/LevelLayout.h"

namespace zunk::cli {

namespace {

std::string Quoted(std::string_view part)
{
    return "'" + std::string(part) + "'";
}

// A level number made only of digits, 1..112.
bool ParseNumber(std::string_view part, std::string_view digits, int& number, std::string& error)
{
    const bool allDigits =
        !digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!allDigits) {
        error = Quoted(part) + " is not a level number, a range such as 1-16, or all";
        return false;
    }
    unsigned long value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc() || end != digits.data() + digits.size() || !IsLevelNumber(value)) {
        error = Quoted(part) + ": " + LevelNumbering();
        return false;
    }
    number = static_cast<int>(value);
    return true;
}

bool ParsePart(std::string_view part, std::vector<int>& levels, std::string& error)
{
    if (part == "all") {
        for (int n = 1; n <= kLevelCount; ++n)
            levels.push_back(n);
        return true;
    }
    const std::size_t dash = part.find('-');
    int first = 0;
    if (dash == std::string_view::npos) {
        if (!ParseNumber(part, part, first, error))
            return false;
        levels.push_back(first);
        return true;
    }
    int last = 0;
    if (!ParseNumber(part, part.substr(0, dash), first, error)
        || !ParseNumber(part, part.substr(dash + 1), last, error))
        return false;
    if (last < first) {
        error = Quoted(part) + ": a range goes from the lower number to the higher";
        return false;
    }
    for (int n = first; n <= last; ++n)
        levels.push_back(n);
    return true;
}

} // namespace

bool ParseLevelList(std::string_view text, std::vector<int>& levels, std::string& error)
{
    levels.clear();
    error.clear();
    if (text.empty()) {
        error = "no level given";
        return false;
    }
    std::size_t start = 0;
    int index = 1;
    while (true) {
        const std::size_t comma = text.find(',', start);
        const std::string_view part = text.substr(start, comma == std::string_view::npos ? text.npos : comma - start);
        if (part.empty()) {
            error = "part " + std::to_string(index) + " of " + Quoted(text) + " is empty";
            levels.clear();
            return false;
        }
        if (!ParsePart(part, levels, error)) {
            levels.clear();
            return false;
        }
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
        ++index;
    }
    std::sort(levels.begin(), levels.end());
    levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
    return true;
}

} // namespace zunk::cli
