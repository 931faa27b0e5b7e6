#include "formats/tiled/TiledCsvData.h"

#include <algorithm>
#include <charconv>
#include <iterator>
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

namespace {

// The values of one line of the text, for telling which row is short or long.
struct LineValues {
    int lines = 0; // the line's number, as Place counts it
    int count = 0;
    TiledCsvData::Place first;
    TiledCsvData::Place extra; // of the value after a row's worth
};

// "29th", "3rd", "22nd": a layer beside the level may have rows of any length.
QString Ordinal(int n)
{
    const int tens = n % 100;
    const int units = n % 10;
    const char* suffix = (tens >= 11 && tens <= 13) ? "th"
                         : units == 1               ? "st"
                         : units == 2               ? "nd"
                         : units == 3               ? "rd"
                                                    : "th";
    return QString::number(n) + QLatin1String(suffix);
}

} // namespace

bool TiledCsvData::Parse(QStringView text, std::vector<std::uint32_t>& gids, std::vector<Place>& places,
                         std::vector<Fault>& faults, int width, int height)
{
    // A layer beside the level may have another size; one no map could have counts as a level's.
    const qint64 cells = qint64(width) * height;
    const bool sized = width > 0 && height > 0 && cells <= qint64(1) << 22;
    const std::size_t wanted = static_cast<std::size_t>(sized ? cells : kCellCount);
    const int rowLength = sized ? width : kColumns;
    gids.clear();
    places.clear();
    faults.clear();
    Place at; // of the character at i
    qsizetype i = 0;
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
    // Values that are no tile number: read on as gid 0, so that every cell of them is told. Kept
    // up to a level's worth, as a hostile layer may hold half a million; of a layer that turns
    // out not to be the cells' (a count off, a fault that stops the reading) only the first is told.
    std::vector<Fault> values;
    const auto onlyTheFirstValue = [&] {
        if (values.size() > 1)
            values.resize(1);
        for (Fault& value : values)
            value.cell = -1;
    };
    const auto fail = [&](const QString& reason, Place where) {
        onlyTheFirstValue();
        faults = std::move(values);
        faults.push_back({reason, where});
        return false;
    };

    // Values past a level's worth are counted, not kept: the rows they are on tell which is long.
    std::size_t count = 0;
    Place firstExtra;
    std::vector<LineValues> lines;
    skipBlanks();
    while (i < text.size()) {
        const Place start = at;
        const qsizetype from = i;
        while (i < text.size() && text[i] != u',' && !isBlank(text[i]))
            advance();
        const QStringView value = text.mid(from, i - from);
        skipBlanks();
        const bool comma = i < text.size() && text[i] == u',';
        if (value.isEmpty())
            return fail(comma ? QStringLiteral("a comma with no value before it")
                              : QStringLiteral("a value is missing"),
                        start);
        // Ten digits at most, summed here: Qt's conversion goes through its locale code, a third
        // of the time of importing a map.
        bool digits = value.size() <= 10;
        qulonglong number = 0;
        for (const QChar c : value) {
            digits = digits && c >= u'0' && c <= u'9';
            number = number * 10 + (c.unicode() - u'0');
        }
        if (!digits || number > 0xFFFFFFFFull) {
            if (values.size() < static_cast<std::size_t>(kCellCount))
                values.push_back({QStringLiteral("'%1' is not a tile number").arg(value.left(20)), start,
                                  count < wanted ? static_cast<int>(count) : -1});
            number = 0;
        }
        if (count < wanted) {
            gids.push_back(static_cast<std::uint32_t>(number));
            places.push_back(start);
        } else if (count == wanted) {
            firstExtra = start;
        }
        ++count;
        if (lines.empty() || lines.back().lines != start.lines)
            lines.push_back({start.lines, 0, start, {}});
        if (lines.back().count++ == rowLength)
            lines.back().extra = start;
        if (!comma) {
            if (i < text.size())
                return fail(QStringLiteral("a comma is missing after '%1'").arg(value), start);
            break;
        }
        advance(); // the comma
        skipBlanks();
    }
    if (count == wanted) {
        faults = std::move(values);
        return faults.empty();
    }
    onlyTheFirstValue(); // a cell's place is not known when the count is off

    // Written a row a line, as Tiled writes it (most lines a row long): each line of another
    // length is the row at fault, told at that line rather than at the end of the data.
    const auto rowLong =
        std::count_if(lines.begin(), lines.end(), [rowLength](const LineValues& l) { return l.count == rowLength; });
    if (lines.size() > 1 && 2 * static_cast<std::size_t>(rowLong) >= lines.size())
        for (std::size_t row = 0; row < lines.size(); ++row) {
            const LineValues& line = lines[row];
            if (line.count < rowLength)
                faults.push_back(
                    {QStringLiteral("row %1 has %2 values; a row has %3").arg(row).arg(line.count).arg(rowLength),
                     line.first});
            else if (line.count > rowLength)
                faults.push_back({QStringLiteral("row %1 has %2 values; a row has %3, and this is the %4")
                                      .arg(row)
                                      .arg(line.count)
                                      .arg(rowLength)
                                      .arg(Ordinal(rowLength + 1)),
                                  line.extra});
        }
    if (faults.empty()) {
        if (count > wanted)
            faults.push_back({QStringLiteral("the layer has more than %1 cells").arg(wanted), firstExtra});
        else
            faults.push_back(
                {sized && cells != kCellCount
                     ? QStringLiteral("the layer has %1 cells, its size %2 x %3").arg(count).arg(width).arg(height)
                     : QStringLiteral("the layer has %1 cells, a level has %2").arg(count).arg(kCellCount),
                 at});
    }
    // Both lists are in the order of the text: told as one, in that order.
    std::vector<Fault> rows = std::move(faults);
    faults.clear();
    std::merge(values.begin(), values.end(), rows.begin(), rows.end(), std::back_inserter(faults),
               [](const Fault& a, const Fault& b) {
                   return a.where.lines != b.where.lines ? a.where.lines < b.where.lines
                                                         : a.where.column < b.where.column;
               });
    return false;
}

} // namespace zunk
