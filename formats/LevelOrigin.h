#pragma once

#include <cstdint>
#include <optional>

#include <QString>
#include <QStringView>

#include "formats/Level.h"

namespace zunk {

// What an exported file says about the level it was made from: its number and the CRC32 of its
// 336 bytes then. An import compares that CRC32 with the level in the ROM now, so a file made
// before later edits of the same level cannot undo them unnoticed.
struct LevelOrigin {
    int level = 0; // 0: the file does not say
    std::uint32_t crc32 = 0;

    // The CRC32 of the level's stored bytes.
    static std::uint32_t Crc32Of(const Level& level);
    // As files carry it: eight hexadecimal digits, upper case.
    static QString Crc32Text(std::uint32_t crc32);
    // Eight hexadecimal digits in either case; nothing otherwise.
    static std::optional<std::uint32_t> ParseCrc32(QStringView text);
};

} // namespace zunk
