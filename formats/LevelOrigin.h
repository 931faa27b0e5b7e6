#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

#include <QString>
#include <QStringView>

#include "level/Level.h"

namespace zunk {

// What an exported file says about the level it was made from: the level it holds, the CRC32 of
// that level's 336 bytes then, and those cells themselves (the base). An import merges the
// file's edits with the ROM's level against the base, so the same file can be imported again and
// again and a teammate's later cells stay; a file with only the CRC32 is held back when the level
// has changed since.
struct LevelOrigin {
    int level = 0; // the level the file says it holds; 0: it does not say
    // Where the file says so, for messages (0: not known).
    int levelLine = 0;
    int levelColumn = 0;
    std::optional<std::uint32_t> crc32;
    // Checked by the reader against crc32: a base that is here is the level as it was exported.
    std::optional<Level> base;
    // Where the file holds a cell (row * 28 + column): its line and column, 0 where not known;
    // set with the base, for messages about single cells.
    std::function<std::pair<int, int>(int cell)> cellPlace;

    bool SaysAnything() const { return level != 0 || crc32 || base; }

    // The CRC32 of the level's stored bytes.
    static std::uint32_t Crc32Of(const Level& level);
    // As files carry it: eight hexadecimal digits, upper case.
    static QString Crc32Text(std::uint32_t crc32);
    // Eight hexadecimal digits in either case; nothing otherwise.
    static std::optional<std::uint32_t> ParseCrc32(QStringView text);

    // The base as a map carries it: a hexadecimal digit per cell, upper case, row-major (672).
    static QString BaseText(const Level& level);
    // Reads `text` (digits in either case) as a base. Throws FormatError, without a place, saying
    // why it is none: the first wrong digit, or its length.
    static Level ParseBase(QStringView text);
    // Why a base does not fit the CRC32 beside it, or nothing when it does.
    static std::optional<QString> BaseMismatch(const Level& base, std::uint32_t crc32);
};

} // namespace zunk
