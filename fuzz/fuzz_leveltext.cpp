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

// CRC32 bit by bit, the reflected polynomial zlib uses.
std::uint32_t Crc32(const std::vector<std::uint8_t>& bytes)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const std::uint8_t byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// "# level-crc32 XXXXXXXX of level N as exported", N of 1 to 3 digits: the CRC32.
std::optional<std::uint32_t> OriginCrc(std::string_view line)
{
    constexpr std::string_view start = "# level-crc32 ";
    constexpr std::string_view middle = " of level ";
    constexpr std::string_view end = " as exported";
    if (line.size() < start.size() + 8 + middle.size() + 1 + end.size() || line.substr(0, start.size()) != start
        || line.substr(line.size() - end.size()) != end || line.substr(start.size() + 8, middle.size()) != middle)
        return std::nullopt;
    const std::string_view number =
        line.substr(start.size() + 8 + middle.size(), line.size() - end.size() - start.size() - 8 - middle.size());
    if (number.size() > 3)
        return std::nullopt;
    for (const char c : number)
        if (c < '0' || c > '9')
            return std::nullopt;
    std::uint32_t crc = 0;
    for (const char c : line.substr(start.size(), 8)) {
        if (Hex(c) < 0)
            return std::nullopt;
        crc = crc << 4 | static_cast<std::uint32_t>(Hex(c));
    }
    return crc;
}

// The format as its documentation states it: an optional UTF-8 byte-order mark; lines end at LF,
// a CR before it and trailing spaces and tabs do not count; blank lines and lines starting with
// '#' are skipped; every other line is 28 hexadecimal digits, and there are 24 of them. Comment
// lines "# level-base" (then blanks or nothing) are the base: when there is any, there are 24,
// each 28 hexadecimal digits after the blanks, and their level has the CRC32 of the first
// level-crc32 comment, which there must be.
std::optional<std::vector<int>> Model(std::string_view text)
{
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    std::vector<int> cells;
    std::vector<std::string_view> baseRows;
    std::optional<std::uint32_t> crc;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t'))
            line.remove_suffix(1);
        constexpr std::string_view base = "# level-base";
        if (line.substr(0, base.size()) == base
            && (line.size() == base.size() || line[base.size()] == ' ' || line[base.size()] == '\t')) {
            line.remove_prefix(base.size());
            while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
                line.remove_prefix(1);
            baseRows.push_back(line);
            continue;
        }
        if (line.empty() || line.front() == '#') {
            if (!crc)
                crc = OriginCrc(line);
            continue;
        }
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
    if (baseRows.empty())
        return cells;
    if (baseRows.size() != 24 || !crc)
        return std::nullopt;
    std::vector<std::uint8_t> packed;
    for (const std::string_view row : baseRows) {
        if (row.size() != 28)
            return std::nullopt;
        for (std::size_t i = 0; i < row.size(); i += 2) {
            if (Hex(row[i]) < 0 || Hex(row[i + 1]) < 0)
                return std::nullopt;
            packed.push_back(static_cast<std::uint8_t>(Hex(row[i]) << 4 | Hex(row[i + 1])));
        }
    }
    if (Crc32(packed) != *crc)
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
    const auto readText = [&](const zunk::ImportSource& text, zunk::Level& into) {
        try {
            zunk::TextFormat().Read(text, into, notes);
            return true;
        } catch (const zunk::FormatError& failure) {
            error = failure;
            return false;
        }
    };
    const bool read = readText(source, level);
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
    if (!readText(again, reread) || !(reread == level))
        Fail("the written text does not read back as the same level");
    return 0;
}
