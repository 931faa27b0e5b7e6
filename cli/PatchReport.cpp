/*
 * Builds the text about what a patch reaches: the touched cells of each level, row by row, the
 * byte ranges in hexadecimal, and a sentence about a result that outgrows its ROM. The functions
 * keep no state and return the text instead of printing it. Levels and Ranges end every line with
 * a newline, while Growth returns a bare sentence.
 */
#include "cli/PatchReport.h"

#include <QStringList>

#include "formats/Plural.h"
#include "level/LevelLayout.h"

namespace zunk::cli {

namespace {

// "7-8, 12": the set columns of one row, runs joined.
QString ColumnRuns(const LevelTouches::Cells& cells, int row)
{
    QStringList runs;
    // The loop steps by run, not by column: with 7, 8 and 12 set it appends "7-8", goes on at 9
    // and later appends "12".
    for (int column = 0; column < kColumns;) {
        if (!cells.test(std::size_t(row * kColumns + column))) {
            ++column;
            continue;
        }
        int last = column;
        // The bound comes first because the index after a row's last column is the next row's
        // first cell.
        while (last + 1 < kColumns && cells.test(std::size_t(row * kColumns + last + 1)))
            ++last;
        runs << (last == column ? QString::number(column) : QStringLiteral("%1-%2").arg(column).arg(last));
        column = last + 1;
    }
    return runs.join(QStringLiteral(", "));
}

} // namespace

QString PatchReport::Levels(const LevelTouches& touches)
{
    if (!touches.AnyLevel())
        return QStringLiteral("  no level\n");
    QString text;
    for (int n = 1; n <= kLevelCount; ++n) {
        const LevelTouches::Cells& cells = touches.LevelCells(n);
        if (cells.none())
            continue;
        text += QStringLiteral("  level %1: %2\n").arg(n).arg(Plural(cells.count(), "cell", "cells"));
        for (int row = 0; row < kRows; ++row) {
            // An empty text skips the row. A comma or dash in it means several columns, which
            // picks the plural word.
            const QString columns = ColumnRuns(cells, row);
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

QString PatchReport::Ranges(const RangeTally& ranges, const QString& indent)
{
    QString text;
    for (const ByteRange& r : ranges.Listed()) {
        // End() is one past the last byte, so offset 0x10 with length 16 shows 0x1F as its last.
        const QString span = r.length == 1 ? Hex(r.offset) : Hex(r.offset) + QLatin1Char('-') + Hex(r.End() - 1);
        text += indent + QStringLiteral("%1 (%2)\n").arg(span, Plural(r.length, "byte", "bytes"));
    }
    if (ranges.UnlistedCount() > 0)
        text += indent
                + QStringLiteral("and %1 (%2)\n")
                      .arg(Plural(ranges.UnlistedCount(), "more range", "more ranges"),
                           Plural(ranges.UnlistedBytes(), "byte", "bytes"));
    return text;
}

QString PatchReport::Hex(std::uint64_t value)
{
    // Only the digits are put in upper case, before the prefix is added; values over eight digits
    // are not cut.
    return QStringLiteral("0x") + QString::number(value, 16).toUpper().rightJustified(8, QLatin1Char('0'));
}

QString PatchReport::Growth(const QString& romName, std::uint64_t romSize, std::uint64_t resultSize)
{
    return QStringLiteral(
               "its records reach past the end of %1 (%2), so the result grows to %3; is it for another ROM?")
        .arg(romName, Plural(romSize, "byte", "bytes"), Plural(resultSize, "byte", "bytes"));
}

} // namespace zunk::cli
