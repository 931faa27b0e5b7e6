// Fuzzes the level number reader: it must never crash, must accept exactly the decimal grammar of
// the Load command, must read the same value as the C library in the C locale, and must turn a
// text into a level exactly as the range rule and half-even rounding say.

#include <cerrno>
#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <regex>
#include <string>
#include <string_view>

#include <locale.h>

#include "input/LevelNumber.h"

namespace {

// The grammar, written independently of the reader: blanks (spaces, tabs) around an optional sign,
// digits with an optional point (or a point and digits), and an optional exponent.
const std::regex& Grammar()
{
    static const std::regex grammar(R"([ \t]*([+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)?)[ \t]*)",
                                    std::regex::ECMAScript | std::regex::optimize);
    return grammar;
}

locale_t CLocale()
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return c;
}

// libstdc++'s regex matcher recurses per character; longer texts are only checked for crashes.
constexpr std::size_t kLongestChecked = 1024;

[[noreturn]] void Fail(std::string_view text, const char* what)
{
    std::fprintf(stderr, "level text \"%.*s\": %s\n", static_cast<int>(text.size()), text.data(), what);
    std::abort();
}

// The same value, or for a conversion out of range the same class: too large (infinite, same sign)
// or too small (below the smallest normal double, zero included). glibc sets ERANGE also where
// the correctly rounded result is a normal double (2.2250738585072012e-308 rounds up to DBL_MIN),
// so the same value agrees whatever errno says.
bool AgreesWithLibrary(double ours, double library, bool outOfRange)
{
    if (ours == library && std::signbit(ours) == std::signbit(library))
        return true;
    const bool tiny = std::fabs(library) < DBL_MIN;
    if (std::isinf(library) || !(outOfRange || (tiny && library != 0.0)))
        return false;
    // An underflow: the reader may read as zero what the library keeps as a subnormal, but
    // nothing the library read as DBL_MIN or more.
    return tiny && std::fabs(ours) < DBL_MIN && (ours == 0.0 || std::signbit(ours) == std::signbit(library));
}

void CheckRounding(const std::uint8_t* data, std::size_t size)
{
    if (size < sizeof(double))
        return;
    double value;
    std::memcpy(&value, data, sizeof value);
    const double ours = zunk::RoundHalfEven(value);
    const double library = std::nearbyint(value); // the default rounding mode: nearest, ties to even
    if (std::isnan(value) ? !std::isnan(ours) : ours != library)
        Fail("(raw double)", "RoundHalfEven differs from nearbyint");
}

} // namespace

// The program runs in the user's locale (Qt takes it at start-up); one with a decimal comma, where
// the machine has one, shows that the reader does not follow it.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE.utf8"}) {
        if (std::setlocale(LC_ALL, name))
            break;
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<double> value = zunk::ParseLevelText(text);
    const std::optional<std::int16_t> level = zunk::LevelFromText(text);
    CheckRounding(data, size);
    if (size > kLongestChecked)
        return 0;

    std::match_results<std::string_view::const_iterator> match;
    const bool grammatical = std::regex_match(text.begin(), text.end(), match, Grammar());
    if (grammatical != value.has_value())
        Fail(text, grammatical ? "a decimal number was refused" : "a text outside the grammar was accepted");
    if (!grammatical) {
        if (level)
            Fail(text, "no number, yet a level");
        return 0;
    }

    const std::string number = match[1].str();
    char* end = nullptr;
    errno = 0;
    const double library = strtod_l(number.c_str(), &end, CLocale());
    const bool outOfRange = errno == ERANGE;
    if (end != number.c_str() + number.size())
        Fail(text, "the C library reads less of the number");
    if (!AgreesWithLibrary(*value, library, outOfRange))
        Fail(text, "the value differs from strtod");

    std::optional<std::int16_t> expected;
    if (library >= 1.0 && library <= 112.0)
        expected = static_cast<std::int16_t>(std::nearbyint(library));
    if (level != expected)
        Fail(text, "the level differs from the range rule with half-even rounding");
    return 0;
}
