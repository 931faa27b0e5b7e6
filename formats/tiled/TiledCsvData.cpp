/*
 * Converts a layer's tile numbers to comma-separated text and back. Text writes however many
 * numbers it is given, while Parse accepts only kCellCount of them. Parse goes through the text
 * once, keeping a line and column in step with its index, so that each number's place is stored at
 * the same index as the number and an error can point into the text.
 */
#include "formats/tiled/TiledCsvData.h"

#include <charconv>
#include <string>

namespace zunk {

QString TiledCsvData::Text(const std::vector<std::uint32_t>& gids)
{
    // Digits straight into one buffer: an export writes this for every level, and a string made
    // and appended per number was most of the map's cost.
    std::string text(1, '\n');
    text.reserve(gids.size() * 11 + 2);
    // Ten digits hold the largest 32-bit value, 4294967295, so to_chars always has room.
    char digits[10];
    for (std::size_t i = 0; i < gids.size(); ++i) {
        const auto end = std::to_chars(digits, digits + sizeof digits, gids[i]).ptr;
        text.append(digits, end);
        if (i + 1 < gids.size())
            text += (i + 1) % kColumns == 0 ? ",\n" : ",";
    }
    text += '\n';
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

bool TiledCsvData::Parse(QStringView text, std::vector<std::uint32_t>& gids, std::vector<Place>& places,
                         QString& reason, Place& where)
{
    gids.clear();
    places.clear();
    Place at; // of the character at i
    qsizetype i = 0;
    // Every step through the text goes through here; moving i any other way would leave the
    // reported places wrong.
    const auto advance = [&] {
        if (text[i] == u'\n') {
            ++at.lines;
            at.column = 1;
        } else {
            ++at.column;
        }
        ++i;
    };
    const auto isBlank = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
    const auto skipBlanks = [&] {
        while (i < text.size() && isBlank(text[i]))
            advance();
    };

    skipBlanks();
    while (i < text.size()) {
        const Place start = at;
        const qsizetype from = i;
        while (i < text.size() && text[i] != u',' && !isBlank(text[i]))
            advance();
        const QStringView value = text.mid(from, i - from);
        skipBlanks();
        const bool comma = i < text.size() && text[i] == u',';
        if (value.isEmpty()) {
            reason = comma ? QStringLiteral("a comma with no value before it") : QStringLiteral("a value is missing");
            where = start;
            return false;
        }
        // Checking the characters first refuses signs and keeps the conversion far from overflow.
        // Ten digits can still be too many: 9999999999 passes here and fails the range test below.
        bool digits = value.size() <= 10;
        for (const QChar c : value)
            digits = digits && c >= u'0' && c <= u'9';
        const qulonglong number = digits ? value.toULongLong() : 0;
        if (!digits || number > 0xFFFFFFFFull) {
            reason = QStringLiteral("'%1' is not a tile number").arg(value.left(20));
            where = start;
            return false;
        }
        // Checked before the append, so neither list outgrows kCellCount, however long the text
        // is.
        if (gids.size() == static_cast<std::size_t>(kCellCount)) {
            reason = QStringLiteral("the layer has more than %1 cells").arg(kCellCount);
            where = start;
            return false;
        }
        gids.push_back(static_cast<std::uint32_t>(number));
        places.push_back(start);
        // Without a comma, only the end of the text may follow: "12 13" fails at the 12.
        if (!comma) {
            if (i < text.size()) {
                reason = QStringLiteral("a comma is missing after '%1'").arg(value);
                where = start;
                return false;
            }
            break;
        }
        advance(); // the comma
        skipBlanks();
    }
    // Only too few cells can fail here, and the place reported is then the end of the text.
    if (gids.size() != static_cast<std::size_t>(kCellCount)) {
        reason = QStringLiteral("the layer has %1 cells, a level has %2").arg(gids.size()).arg(kCellCount);
        where = at;
        return false;
    }
    return true;
}

} // namespace zunk
