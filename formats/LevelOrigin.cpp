/*
 * Computes a level's CRC32 over its packed bytes and carries it to text and back, with Crc32Text
 * padding to the eight digits that ParseCrc32 insists on.
 */
#include "formats/LevelOrigin.h"

#include "formats/Crc32.h"

namespace zunk {

std::uint32_t LevelOrigin::Crc32Of(const Level& level)
{
    const Level::Packed packed = level.ToPacked();
    return Crc32(packed);
}

QString LevelOrigin::Crc32Text(std::uint32_t crc32)
{
    return QStringLiteral("%1").arg(crc32, 8, 16, QLatin1Char('0')).toUpper();
}

std::optional<std::uint32_t> LevelOrigin::ParseCrc32(QStringView text)
{
    if (text.size() != 8)
        return std::nullopt;
    std::uint32_t value = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        int digit = -1;
        if (u >= u'0' && u <= u'9')
            digit = u - u'0';
        else if (u >= u'A' && u <= u'F')
            digit = u - u'A' + 10;
        else if (u >= u'a' && u <= u'f')
            digit = u - u'a' + 10;
        if (digit < 0)
            return std::nullopt;
        // Each digit moves the earlier ones up four bits: after "1A" the value is 0x1A. Eight
        // digits fill the 32 bits exactly, so none is shifted out.
        value = value << 4 | static_cast<std::uint32_t>(digit);
    }
    return value;
}

} // namespace zunk
