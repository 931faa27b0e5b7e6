// Fuzzes the level list reader: it must never crash, must accept exactly what a model of the
// grammar (written here with a regular expression) accepts, must give the model's levels in
// ascending order without repeats, and must name the trouble when it refuses.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "cli/CommandFailure.h"
#include "cli/LevelList.h"

namespace {

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "fuzz_levellist: %s\n", what);
    std::abort();
}

// A number of digits as a level 1..112, or 0 when it is none (any length, leading zeros too).
int Level(const std::string& digits)
{
    const std::size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos || digits.size() - first > 3)
        return 0;
    const int value = std::stoi(digits.substr(first));
    return value <= 112 ? value : 0;
}

std::optional<std::set<int>> Model(const std::string& text)
{
    static const std::regex part("all|([0-9]+)(?:-([0-9]+))?");
    std::set<int> levels;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        const std::string piece = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        std::smatch m;
        if (!std::regex_match(piece, m, part))
            return std::nullopt;
        if (piece == "all") {
            for (int n = 1; n <= 112; ++n)
                levels.insert(n);
        } else {
            const int low = Level(m[1].str());
            const int high = m[2].matched ? Level(m[2].str()) : low;
            if (low == 0 || high == 0 || high < low)
                return std::nullopt;
            for (int n = low; n <= high; ++n)
                levels.insert(n);
        }
        if (comma == std::string::npos)
            return levels;
        start = comma + 1;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<int> levels;
    QString error;
    bool read = true;
    try {
        levels = zunk::cli::ParseLevelList(text);
    } catch (const zunk::cli::CommandFailure& failure) {
        read = false;
        error = failure.Message();
    }
    const auto model = Model(text);
    if (read != model.has_value())
        Fail(read ? "accepted a list the model refuses" : "refused a list the model accepts");
    if (!read) {
        if (error.isEmpty())
            Fail("a refusal without a message");
        return 0;
    }
    if (std::vector<int>(model->begin(), model->end()) != levels)
        Fail("levels other than the model's, or not in ascending order without repeats");
    return 0;
}
