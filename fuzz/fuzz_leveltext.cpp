// Fuzzes the level text reader: it must never crash, must accept exactly the texts that a plain
// model of the format accepts (written here apart from the reader), must read each cell as the
// model does, and must leave the level alone when it refuses; what it reads must write and read
// back as the same level.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/TextFormat.h"

namespace {

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "fuzz_leveltext: %s\n", what);
    std::abort();
}

int Hex(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The format as its documentation states it: an optional UTF-8 byte-order mark; lines end at LF,
// a CR before it and trailing spaces and tabs do not count; blank lines and lines starting with
// '#' are skipped; every other line is 28 hexadecimal digits, and there are 24 of them.
std::optional<std::vector<int>> Model(std::string_view text)
{
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    std::vector<int> cells;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t'))
            line.remove_suffix(1);
        if (line.empty() || line.front() == '#')
            continue;
        if (line.size() != 28)
            return std::nullopt;
        for (char c : line) {
            if (Hex(c) < 0)
                return std::nullopt;
            cells.push_back(Hex(c));
        }
    }
    if (cells.size() != 24 * 28)
        return std::nullopt;
    return cells;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const zunk::ImportSource source{QStringLiteral("fuzz.txt"), QStringLiteral("fuzz.txt"), bytes};
    zunk::Level level(5);
    level.SetCell(3, 4, 9);
    const zunk::Level before = level;
    zunk::FormatError error;
    QStringList notes;
    const bool read = zunk::TextFormat().Read(source, level, error, notes);
    const auto model = Model(std::string_view(reinterpret_cast<const char*>(data), size));

    if (read != model.has_value())
        Fail(read ? "accepted a text the model refuses" : "refused a text the model accepts");
    if (!read) {
        if (!error.IsSet() || error.File() != QStringLiteral("fuzz.txt"))
            Fail("a refusal without a message naming the file");
        const auto lines = static_cast<int>(bytes.count('\n')) + 1;
        if (error.Line() < 0 || error.Line() > lines || error.Column() < 0 || error.Column() > bytes.size() + 1)
            Fail("a place outside the text");
        if (!(level == before))
            Fail("a refused text changed the level");
        return 0;
    }
    for (int i = 0; i < 24 * 28; ++i)
        if (level.Cell(i / 28, i % 28) != (*model)[static_cast<std::size_t>(i)])
            Fail("a cell read otherwise than the model reads it");
    if (level.Number() != 5)
        Fail("the level's number changed");

    zunk::ExportOptions options;
    options.romName = QString::fromLatin1(bytes.left(40));
    const zunk::ImportSource again{QStringLiteral("again.txt"), QStringLiteral("again.txt"),
                                   zunk::TextFormat::Text(level, options)};
    zunk::Level reread(5);
    if (!zunk::TextFormat().Read(again, reread, error, notes) || !(reread == level))
        Fail("the written text does not read back as the same level");
    return 0;
}
