/*
 * Builds the text lines that tell what a change of a ROM touches. Levels visits the levels and
 * their rows in ascending order and asks ColumnRuns for each row's columns, leaving out levels and
 * rows without a set cell. RangeLines composes the byte range lines in a std::string, and Ranges
 * only converts to and from Qt's strings around it, so the two forms cannot drift apart.
 */
#include "cli/ChangeReport.h"

#include <charconv>

#include <QStringList>

#include "formats/Plural.h"
#include "level/LevelLayout.h"

namespace zunk::cli {

namespace {

// "7-8, 12": the set columns of one row, runs joined.
QString ColumnRuns(const LevelTouches::Cells& cells, int row)
{
    QStringList runs;
    // The header has no step because the body sets the pace: a clear cell moves on by one, a run
    // jumps past its last column.
    for (int column = 0; column < kColumns;) {
        if (!cells.test(std::size_t(row * kColumns + column))) {
            ++column;
            continue;
        }
        int last = column;
        // The column bound is tested first, since the bit after a row's last column belongs to the
        // next row.
        while (last + 1 < kColumns && cells.test(std::size_t(row * kColumns + last + 1)))
            ++last;
        runs << (last == column ? QString::number(column) : QStringLiteral("%1-%2").arg(column).arg(last));
        column = last + 1;
    }
    return runs.join(QStringLiteral(", "));
}

} // namespace

QString ChangeReport::Levels(const LevelTouches& touches, const QString& counted)
{
    if (!touches.AnyLevel())
        return QStringLiteral("  no level\n");
    QString text;
    for (int n = 1; n <= kLevelCount; ++n) {
        const LevelTouches::Cells& cells = touches.LevelCells(n);
        if (cells.none())
            continue;
        text += QStringLiteral("  level %1: %2%3\n")
                    .arg(n)
                    .arg(Plural(cells.count(), "cell", "cells"))
                    .arg(counted.isEmpty() ? QString() : QLatin1Char(' ') + counted);
        for (int row = 0; row < kRows; ++row) {
            const QString columns = ColumnRuns(cells, row);
            // Only several columns put a comma or a hyphen in the text, so "7-8" gets "columns"
            // and "12" gets "column".
            if (!columns.isEmpty())
                text += QStringLiteral("    row %1: %2 %3\n")
                            .arg(row)
                            .arg(QLatin1String(columns.contains(QLatin1Char(',')) || columns.contains(QLatin1Char('-'))
                                                   ? "columns"
                                                   : "column"))
                            .arg(columns);
        }
    }
    return text;
}

std::string ChangeReport::RangeLines(const RangeTally& ranges, std::string_view indent)
{
    std::string text;
    // A 64-bit number has at most 20 decimal digits, so 24 characters suffice. Shorter numbers are
    // padded with zeros: 31 in base 16 at width 8 becomes "0000001F".
    const auto number = [&text](std::uint64_t n, int base, std::size_t width) {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, n, base).ptr;
        const auto length = std::size_t(end - digits);
        if (length < width)
            text.append(width - length, '0');
        // std::to_chars writes hexadecimal letters in lower case, and the report shows capitals.
        for (const char* d = digits; d != end; ++d)
            text += *d >= 'a' ? char(*d - 'a' + 'A') : *d;
    };
    const auto counted = [&](std::uint64_t n, std::string_view one, std::string_view many) {
        number(n, 10, 0);
        text += ' ';
        text += PluralWords(n, one, many);
    };
    for (const ByteRange& r : ranges.Listed()) {
        text += indent;
        text += "0x";
        number(r.offset, 16, 8);
        if (r.length > 1) {
            text += "-0x";
            // The range is shown with its last byte included: offset 16 and length 16 end at
            // 0x0000001F.
            number(r.End() - 1, 16, 8);
        }
        text += " (";
        counted(r.length, "byte", "bytes");
        text += ")\n";
    }
    if (ranges.UnlistedCount() > 0) {
        text += indent;
        text += "and ";
        counted(ranges.UnlistedCount(), "more range", "more ranges");
        text += " (";
        counted(ranges.UnlistedBytes(), "byte", "bytes");
        text += ")\n";
    }
    return text;
}

QString ChangeReport::Ranges(const RangeTally& ranges, const QString& indent)
{
    return QString::fromStdString(RangeLines(ranges, indent.toStdString()));
}

} // namespace zunk::cli
