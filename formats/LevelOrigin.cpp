/*
 * Converts a level's CRC32 and its cells to and from hexadecimal text, and checks the one against
 * the other. Both parsers share HexDigit but fail differently: ParseCrc32 returns nothing, while
 * ParseBase throws with the reason. BaseMismatch recomputes the checksum from a parsed base and
 * compares it with the stated one.
 */
#include "formats/LevelOrigin.h"

#include "formats/Crc32.h"
#include "formats/FormatError.h"

namespace zunk {

namespace {

// Gives 0 to 15, or -1 for anything else; callers must test for -1 before using the value.
int HexDigit(char16_t u)
{
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

} // namespace

std::uint32_t LevelOrigin::Crc32Of(const Level& level)
{
    const Level::Packed packed = level.ToPacked();
    return Crc32(packed);
}

QString LevelOrigin::Crc32Text(std::uint32_t crc32)
{
    // Padded with zeros to eight digits, the only length ParseCrc32 accepts: 0x1F becomes
    // "0000001F".
    return QStringLiteral("%1").arg(crc32, 8, 16, QLatin1Char('0')).toUpper();
}

std::optional<std::uint32_t> LevelOrigin::ParseCrc32(QStringView text)
{
    if (text.size() != 8)
        return std::nullopt;
    std::uint32_t value = 0;
    for (const QChar c : text) {
        const int digit = HexDigit(c.unicode());
        if (digit < 0)
            return std::nullopt;
        // Eight digits of four bits fill the 32 bits exactly, so the shift loses nothing.
        value = value << 4 | static_cast<std::uint32_t>(digit);
    }
    return value;
}

QString LevelOrigin::BaseText(const Level& level)
{
    static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    QString text(kCellCount, Qt::Uninitialized);
    // The mask keeps the index within the sixteen digits. The text starts uninitialized, so the
    // loop has to set every position.
    for (int i = 0; i < kCellCount; ++i)
        text[i] = QChar(kDigits[level.AllCells()[static_cast<std::size_t>(i)] & 0x0F]);
    return text;
}

Level LevelOrigin::ParseBase(QStringView text)
{
    Level cells;
    // Stops after the last cell, so SetCell stays in range for overlong text; surplus characters
    // are counted below but not examined.
    for (qsizetype i = 0; i < text.size() && i < kCellCount; ++i) {
        const int digit = HexDigit(text[i].unicode());
        if (digit < 0) {
            const QChar c = text[i];
            // Digits count from 1, rows and columns from 0: with 28 columns, index 30 is digit 31,
            // row 1, column 2. A space or unprintable character is shown by its code, such as
            // U+0020.
            throw FormatError(
                QString(),
                c.isPrint() && c != QLatin1Char(' ')
                    ? QStringLiteral("'%1' (digit %2: row %3, column %4) is not a hexadecimal digit")
                          .arg(QString(c), QString::number(i + 1), QString::number(i / kColumns),
                               QString::number(i % kColumns))
                    : QStringLiteral("character U+%1 (digit %2: row %3, column %4) is not a hexadecimal digit")
                          .arg(c.unicode(), 4, 16, QLatin1Char('0'))
                          .arg(i + 1)
                          .arg(i / kColumns)
                          .arg(i % kColumns));
        }
        cells.SetCell(static_cast<int>(i / kColumns), static_cast<int>(i % kColumns), digit);
    }
    // Checked after the digits, so a wrong digit is reported ahead of a wrong length.
    if (text.size() != kCellCount)
        throw FormatError(QString(),
                          QStringLiteral("%1 digits; it holds one per cell, %2").arg(text.size()).arg(kCellCount));
    return cells;
}

std::optional<QString> LevelOrigin::BaseMismatch(const Level& base, std::uint32_t crc32)
{
    const std::uint32_t own = Crc32Of(base);
    if (own == crc32)
        return std::nullopt;
    return QStringLiteral("the level-base does not match the level-crc32 beside it (its CRC32 is %1, not %2): the "
                          "record of the level as exported is damaged; export the level again, or remove the "
                          "level-base to import the file with the level-crc32 check alone")
        .arg(Crc32Text(own), Crc32Text(crc32));
}

} // namespace zunk
